/*
 * Serialises a message as one string and converts it to UTF-8 only at the end. The string holds
 * the fixed envelope start, then the method element bound to its namespace under the fjs1 prefix,
 * then each argument in order, then the closing tags. A scalar becomes one element with an
 * xsi:type attribute. An array becomes an element whose SOAP-ENC:arrayType carries the item count;
 * it holds one <item> per struct, with that struct's fields written as scalars. Values go through
 * escapeText and the namespace URI through escapeAttribute.
 */
#include "soapwriter.h"

#include "soapmessage.h"

namespace {

const QLatin1String envelopeStart(
    "<SOAP-ENV:Envelope"
    " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\""
    " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body>");
const QLatin1String envelopeEnd("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
const QLatin1String methodPrefix("fjs1");

} // namespace

QString SoapWriter::escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Only &, < and > are replaced; quotes stay as they are.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString SoapWriter::escapeAttribute(const QString &text)
{
    // Text escaping comes first: replacing quotes first would let escapeText turn the & of &quot;
    // into &amp;quot;. The double quote is replaced because attribute values here sit between
    // double quotes.
    QString out = escapeText(text);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

void SoapWriter::writeScalar(QString &out, const QString &name, const QString &xsiType,
                             const QString &value)
{
    // Always a start and an end tag, also for an empty value.
    out += QLatin1Char('<') + name + QLatin1String(" xsi:type=\"") + xsiType + QLatin1String("\">")
        + escapeText(value) + QLatin1String("</") + name + QLatin1Char('>');
}

QByteArray SoapWriter::write(const SoapMessage &message)
{
    // A method named getInfo, for example, becomes the element fjs1:getInfo, closed with the same
    // name below.
    const QString method = methodPrefix + QLatin1Char(':') + message.methodName();

    QString out = envelopeStart;
    out += QLatin1Char('<') + method + QLatin1String(" xmlns:") + methodPrefix + QLatin1String("=\"")
        + escapeAttribute(message.methodNamespace()) + QLatin1String("\">");

    const QList<SoapArgument> arguments = message.arguments();
    for (const SoapArgument &arg : arguments) {
        if (!arg.isArray()) {
            writeScalar(out, arg.name(), arg.xsiType(), arg.value());
            continue;
        }
        const QList<SoapStruct> items = arg.items();
        // The count is the number of items, so three structs give arrayType="xsd:anyType[3]".
        out += QLatin1Char('<') + arg.name() + QLatin1String(" xsi:type=\"") + arg.xsiType()
            + QLatin1String("\" SOAP-ENC:arrayType=\"xsd:anyType[") + QString::number(items.size())
            + QLatin1String("]\">");
        for (const SoapStruct &item : items) {
            out += QLatin1String("<item>");
            const QList<SoapField> fields = item.fields();
            for (const SoapField &field : fields)
                writeScalar(out, field.name(), field.xsiType(), field.value());
            out += QLatin1String("</item>");
        }
        out += QLatin1String("</") + arg.name() + QLatin1Char('>');
    }

    out += QLatin1String("</") + method + QLatin1Char('>') + envelopeEnd;
    return out.toUtf8();
}
