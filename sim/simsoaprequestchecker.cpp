/*
 * Decides whether a request meets the strict server's rules, answering the first refusal as text
 * or an empty string. checkHttp looks only at the HTTP method and the Content-Type and SOAPAction
 * headers. checkCall looks the method up in SimMethodCatalog, then compares its namespace and its
 * endpoint path, and only then the arguments. checkArguments matches the call's arguments in order
 * against the catalog's parameter list, recursing into array items.
 */
#include "simsoaprequestchecker.h"

#include "simmethodcatalog.h"

#include <QRegularExpression>

namespace {

// A cursor moves through actual while the expected parameters are walked, and a parameter matches
// only when the argument under the cursor has its name. An unmatched optional parameter is passed
// over without moving the cursor. Example: expected a, b (optional), c passes against actual a, c.
// Against a, x it fails with "expected argument c at position 2, found x".
QString checkArguments(const QString &where, const QList<SimSoapArgument> &actual,
                       const QList<SimMethodCatalog::Parameter> &expected)
{
    int index = 0;
    for (const SimMethodCatalog::Parameter &parameter : expected) {
        if (index < actual.size() && actual.at(index).name == parameter.name) {
            const SimSoapArgument &argument = actual.at(index);
            if (argument.type != parameter.type) {
                return QStringLiteral("%1: argument %2 must be typed %3, not %4")
                    .arg(where, parameter.name, parameter.type, argument.type);
            }
            if (parameter.type == QLatin1String("xsd:int")
                && !SimSoapRequestChecker::isInt(argument.value)) {
                return QStringLiteral("%1: argument %2 \"%3\" is not an xsd:int")
                    .arg(where, parameter.name, argument.value);
            }
            // Every item is checked against poiListMembers, whatever the array parameter is
            // called. Item numbers in the message start at 0.
            if (parameter.type == QLatin1String("SOAP-ENC:Array")) {
                for (int i = 0; i < argument.items.size(); ++i) {
                    const QString problem =
                        checkArguments(QStringLiteral("%1, item %2 of %3").arg(where).arg(i).arg(parameter.name),
                                       argument.items.at(i), SimMethodCatalog::poiListMembers());
                    if (!problem.isEmpty())
                        return problem;
                }
            }
            ++index;
            continue;
        }
        if (parameter.optional)
            continue;
        if (index < actual.size()) {
            return QStringLiteral("%1: expected argument %2 at position %3, found %4")
                .arg(where, parameter.name)
                .arg(index + 1)
                .arg(actual.at(index).name);
        }
        return QStringLiteral("%1: missing argument %2").arg(where, parameter.name);
    }
    // These are arguments left over after every parameter was matched or passed over.
    if (index < actual.size()) {
        return QStringLiteral("%1: unexpected argument %2 at position %3")
            .arg(where, actual.at(index).name)
            .arg(index + 1);
    }
    return QString();
}

} // namespace

bool SimSoapRequestChecker::isInt(const QString &value)
{
    // The pattern admits only an optional minus sign and digits, so "+5", " 5", "1.0" and "" are
    // refused. toInt then refuses values beyond int range, such as "3000000000".
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+$"));
    if (!form.match(value).hasMatch())
        return false;
    bool ok = false;
    value.toInt(&ok);
    return ok;
}

QString SimSoapRequestChecker::checkHttp(const SimHttpRequest &request)
{
    if (request.method != QLatin1String("POST"))
        return QStringLiteral("HTTP method %1 not allowed: SOAP calls are posted").arg(request.method);

    if (!request.hasHeader("content-type"))
        return QStringLiteral("Content-Type header missing: expected text/xml;charset=utf-8");
    const QByteArray contentType = request.header("content-type");
    const QList<QByteArray> pieces = contentType.split(';');
    bool utf8 = false;
    // Only the parts after the first ';' are searched for the charset, case-insensitively. So
    // "Text/XML; Charset=\"UTF-8\"" passes, while "text/xml" alone is refused.
    for (int i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed().toLower();
        if (piece == "charset=utf-8" || piece == "charset=\"utf-8\"")
            utf8 = true;
    }
    if (pieces.first().trimmed().toLower() != "text/xml" || !utf8) {
        return QStringLiteral("Content-Type \"%1\" refused: expected text/xml;charset=utf-8")
            .arg(QString::fromLatin1(contentType));
    }

    if (!request.hasHeader("soapaction"))
        return QStringLiteral("SOAPAction header missing");
    // The comparison is byte for byte, so "post" or a quoted "\"POST\"" is refused.
    if (request.header("soapaction") != "POST") {
        return QStringLiteral("SOAPAction \"%1\" refused: expected POST")
            .arg(QString::fromLatin1(request.header("soapaction")));
    }
    return QString();
}

QString SimSoapRequestChecker::checkCall(const SimSoapRequest &call, const QString &path,
                                         const QString &serviceNamespace)
{
    const SimMethodCatalog::Method *method = SimMethodCatalog::find(call.method);
    if (!method)
        return QStringLiteral("unknown method %1").arg(call.method);
    if (call.methodNamespace != serviceNamespace) {
        return QStringLiteral("method %1 is in namespace \"%2\", expected \"%3\"")
            .arg(call.method, call.methodNamespace, serviceNamespace);
    }
    if (method->path != path) {
        return QStringLiteral("method %1 is served at %2, not at %3")
            .arg(call.method, method->path, path);
    }
    return checkArguments(QStringLiteral("method %1").arg(call.method), call.arguments,
                          method->parameters);
}
