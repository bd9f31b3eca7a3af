/*
 * Reads a SOAP 1.1 request body into a SimSoapRequest strictly, through QXmlStreamReader. Every
 * read goes through next(), which keeps a stack of the namespace declarations of the open
 * elements. resolvePrefix uses that stack for prefixes inside xsi:type and arrayType values, which
 * are attribute text the reader does not resolve. read descends through readEnvelope, readMethod
 * and readTyped to readText or readArray, and each consumes exactly its own element. readContent
 * is the shared loop that hands child elements to a callback, and any failure stops the descent
 * with one message in *error.
 */
#include "simsoaprequestreader.h"

#include "simsoapnamespaces.h"

#include <QRegularExpression>

SimSoapRequestReader::SimSoapRequestReader(const QByteArray &body) : m_xml(body) { }

QXmlStreamReader::TokenType SimSoapRequestReader::next()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
        // A scope is pushed for every start element, even one declaring nothing, so each end
        // element pops exactly the scope its own start pushed.
        QHash<QString, QString> scope;
        for (const QXmlStreamNamespaceDeclaration &d : m_xml.namespaceDeclarations())
            scope.insert(d.prefix().toString(), d.namespaceUri().toString());
        m_scopes.append(scope);
    } else if (token == QXmlStreamReader::EndElement && !m_scopes.isEmpty()) {
        m_scopes.removeLast();
    }
    return token;
}

QString SimSoapRequestReader::resolvePrefix(const QString &prefix) const
{
    // The innermost scope is searched first, so a prefix redeclared inside shadows the outer
    // binding. The empty prefix finds a default namespace declaration, and an unbound prefix
    // answers an empty string.
    for (int i = m_scopes.size() - 1; i >= 0; --i) {
        const auto it = m_scopes.at(i).constFind(prefix);
        if (it != m_scopes.at(i).constEnd())
            return it.value();
    }
    return QString();
}

bool SimSoapRequestReader::parseError(QString *error) const
{
    *error = QStringLiteral("XML parse error: %1 (line %2, column %3)")
                 .arg(m_xml.errorString())
                 .arg(m_xml.lineNumber())
                 .arg(m_xml.columnNumber());
    // It always returns false, so callers can return its result directly.
    return false;
}

bool SimSoapRequestReader::unexpectedText(const QString &where, QString *error)
{
    *error = QStringLiteral("unexpected text in %1").arg(where);
    return false;
}

// Moves to the next child element of the current one; whitespace, comments
// and processing instructions are skipped, any other text is refused.
bool SimSoapRequestReader::nextStartElement(QString *error, const QString &where)
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return unexpectedText(where, error);
            break;
        // Reaching an end here means the current element closed before the child that was
        // expected.
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
            *error = QStringLiteral("%1 ends too early").arg(where);
            return false;
        // A document type declaration is refused wherever it appears before the expected element.
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("a document type declaration is not allowed");
            return false;
        case QXmlStreamReader::Invalid:
            return parseError(error);
        default:
            break;
        }
    }
}

// Reads the rest of the current element up to its end. Each child element is handed to
// onChild, which reads it whole. Text goes to *text; without text, anything but
// whitespace is refused. Comments and processing instructions are skipped.
bool SimSoapRequestReader::readContent(
    const QString &what, QString *error, const std::function<bool()> &onChild, QString *text)
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            // onChild must read the child through its own end element. Otherwise the child's end
            // would be taken as the end of the current element.
            if (!onChild())
                return false;
            break;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            // Text can arrive as several Characters tokens, for instance around a comment, so it
            // is appended rather than assigned.
            if (text)
                text->append(m_xml.text());
            else if (!m_xml.isWhitespace())
                return unexpectedText(what, error);
            break;
        case QXmlStreamReader::Invalid:
            return parseError(error);
        case QXmlStreamReader::EndDocument:
            *error = QStringLiteral("%1 is not closed").arg(what);
            return false;
        default:
            break;
        }
    }
}

// Expects the end of the current element, with nothing but whitespace before it.
bool SimSoapRequestReader::expectEnd(const QString &what, QString *error)
{
    // Any child element at this point is refused and named in the message.
    return readContent(what, error, [&] {
        *error = QStringLiteral("unexpected element <%1> in %2").arg(m_xml.qualifiedName().toString(), what);
        return false;
    });
}

bool SimSoapRequestReader::skipElement(QString *error)
{
    // Counting starts inside the element at depth 1. For a Header with one child, the child's
    // start raises depth to 2, and the two end elements bring it back to 0.
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return parseError(error);
        case QXmlStreamReader::EndDocument:
            *error = QStringLiteral("document ends inside an element");
            return false;
        default:
            break;
        }
    }
    return true;
}

bool SimSoapRequestReader::read(SimSoapRequest *request, QString *error)
{
    if (!nextStartElement(error, QStringLiteral("the document")))
        return false;
    if (m_xml.name() != QLatin1String("Envelope")
        || m_xml.namespaceUri() != SimSoapNamespaces::envelope()) {
        *error = QStringLiteral("not a SOAP 1.1 envelope: the root element is <%1> in namespace \"%2\"")
                     .arg(m_xml.qualifiedName().toString(), m_xml.namespaceUri().toString());
        return false;
    }
    if (!readEnvelope(request, error))
        return false;
    // After the envelope, comments, processing instructions and other non-element tokens are
    // passed over until the document ends.
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::EndDocument:
            return true;
        case QXmlStreamReader::Invalid:
            return parseError(error);
        case QXmlStreamReader::StartElement:
            *error = QStringLiteral("content after the envelope");
            return false;
        default:
            break;
        }
    }
}

bool SimSoapRequestReader::readEnvelope(SimSoapRequest *request, QString *error)
{
    const QString where = QStringLiteral("the envelope");
    if (!nextStartElement(error, where))
        return false;
    // A Header in the envelope namespace is skipped unread. A Header in any other namespace falls
    // through to the Body check and is refused there.
    if (m_xml.name() == QLatin1String("Header") && m_xml.namespaceUri() == SimSoapNamespaces::envelope()) {
        if (!skipElement(error) || !nextStartElement(error, where))
            return false;
    }
    if (m_xml.name() != QLatin1String("Body") || m_xml.namespaceUri() != SimSoapNamespaces::envelope()) {
        *error = QStringLiteral("expected the SOAP Body in the envelope, found <%1>")
                     .arg(m_xml.qualifiedName().toString());
        return false;
    }
    if (!nextStartElement(error, QStringLiteral("the SOAP Body (no method element)")))
        return false;
    if (!readMethod(request, error))
        return false;
    // The Body must close right after the method element, and the envelope right after the Body,
    // so any element following either is refused.
    if (!expectEnd(QStringLiteral("the SOAP Body (one method element only)"), error))
        return false;
    return expectEnd(where, error);
}

bool SimSoapRequestReader::readMethod(SimSoapRequest *request, QString *error)
{
    request->method = m_xml.name().toString();
    request->methodNamespace = m_xml.namespaceUri().toString();
    return readContent(QStringLiteral("method %1").arg(request->method), error, [&] {
        SimSoapArgument argument;
        argument.name = m_xml.name().toString();
        if (!m_xml.namespaceUri().isEmpty()) {
            *error = QStringLiteral("argument %1 must not be in a namespace (found \"%2\")")
                         .arg(argument.name, m_xml.namespaceUri().toString());
            return false;
        }
        const bool ok = readTyped(&argument, error);
        // The argument is appended even when readTyped fails, so the request keeps whatever was
        // read before the failure.
        request->arguments.append(argument);
        return ok;
    });
}

// On failure the error names what the type belongs to.
bool SimSoapRequestReader::resolveType(const QString &what, const QString &qualified, QString *type, QString *error)
{
    // Without a colon, indexOf gives -1, so the prefix is empty and mid(0) keeps the whole name. A
    // bare "string" therefore resolves through a default namespace declaration.
    const int colon = qualified.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : qualified.left(colon);
    const QString local = qualified.mid(colon + 1);
    const QString uri = resolvePrefix(prefix);
    // The prefix as written is replaced by a fixed one: "xs:int", with xs bound to the 1999
    // schema, becomes "xsd:int", the form the checker compares parameter types against. Any other
    // namespace is refused.
    if (uri == SimSoapNamespaces::schema()) {
        *type = QStringLiteral("xsd:") + local;
        return true;
    }
    if (uri == SimSoapNamespaces::encoding()) {
        *type = QStringLiteral("SOAP-ENC:") + local;
        return true;
    }
    *type = qualified;
    *error = what + QStringLiteral(": ")
        + (uri.isEmpty() ? QStringLiteral("type \"%1\": prefix \"%2\" is not declared").arg(qualified, prefix)
                         : QStringLiteral("type \"%1\" is in namespace \"%2\", expected \"%3\"")
                               .arg(qualified, uri, SimSoapNamespaces::schema()));
    return false;
}

bool SimSoapRequestReader::readTyped(SimSoapArgument *argument, QString *error)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QString what = QStringLiteral("argument %1").arg(argument->name);
    // The attribute must be in the 1999 schema-instance namespace; an xsi:type bound to any other
    // namespace counts as absent.
    if (!attributes.hasAttribute(SimSoapNamespaces::schemaInstance(), QStringLiteral("type"))) {
        *error = QStringLiteral("%1 has no xsi:type attribute in namespace \"%2\"")
                     .arg(what, SimSoapNamespaces::schemaInstance());
        return false;
    }
    const QString raw =
        attributes.value(SimSoapNamespaces::schemaInstance(), QStringLiteral("type")).toString();
    if (!resolveType(what, raw, &argument->type, error))
        return false;
    if (argument->type == QLatin1String("SOAP-ENC:Array"))
        return readArray(argument, error);
    return readText(what, &argument->value, error);
}

bool SimSoapRequestReader::readText(const QString &what, QString *text, QString *error)
{
    const auto refuseElement = [&] {
        *error = QStringLiteral("%1 must hold text only, found <%2>").arg(what, m_xml.qualifiedName().toString());
        return false;
    };
    return readContent(what, error, refuseElement, text);
}

bool SimSoapRequestReader::readArray(SimSoapArgument *argument, QString *error)
{
    const QString what = QStringLiteral("array %1").arg(argument->name);
    const QString arrayType =
        m_xml.attributes().value(SimSoapNamespaces::encoding(), QStringLiteral("arrayType")).toString();
    // The value must be a type without brackets followed by one count in brackets.
    // "xsd:anyType[2]" gives "xsd:anyType" and 2, while "xsd:anyType[]" or "xsd:anyType[2,3]" is
    // refused.
    static const QRegularExpression form(QStringLiteral("^([^\\[\\]]+)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = form.match(arrayType);
    if (!m.hasMatch()) {
        *error = QStringLiteral("%1 needs a SOAP-ENC:arrayType attribute like \"xsd:anyType[N]\", found \"%2\"")
                     .arg(what, arrayType);
        return false;
    }
    QString itemType;
    // The item type only has to resolve; it is not compared with the items' contents.
    if (!resolveType(what, m.captured(1), &itemType, error))
        return false;
    const int declared = m.captured(2).toInt();

    // Each item is a structure of typed members.
    const auto readItem = [&] {
        // The zero-based index is taken before the append. Each child of the array is one item,
        // and its own name and attributes are not read. Its children are the members, and each
        // member needs its own xsi:type.
        const QString itemWhere = QStringLiteral("item %1 of %2").arg(argument->items.size()).arg(what);
        argument->items.append(QList<SimSoapArgument>());
        return readContent(itemWhere, error, [&] {
            SimSoapArgument member;
            member.name = m_xml.name().toString();
            const bool ok = readTyped(&member, error);
            argument->items.last().append(member);
            return ok;
        });
    };
    if (!readContent(what, error, readItem))
        return false;
    // The count is checked only after all items are read, so "xsd:anyType[2]" holding three items
    // fails with "declares 2 items and holds 3".
    if (argument->items.size() != declared) {
        *error
            = QStringLiteral("%1 declares %2 items and holds %3").arg(what).arg(declared).arg(argument->items.size());
        return false;
    }
    return true;
}
