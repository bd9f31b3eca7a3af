/*
 * Builds SOAP 1.1 envelopes by string concatenation and returns them as UTF-8. answer wraps one
 * SimSoapAnswer in an ns1:METHODResponse element in the service's namespace. It writes service
 * first, then the error block when there is one, then the fields in list order; write recurses
 * through nested SimXmlElement children. fault writes a SOAP Fault holding only faultcode and
 * faultstring.
 */
#include "simsoapanswerwriter.h"

#include "simsoapnamespaces.h"

// Only &, < and > are replaced, which is enough for element text: "a<b & c" becomes "a&lt;b &amp;
// c". Quotes pass through unchanged.
QString SimSoapAnswerWriter::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString SimSoapAnswerWriter::escapeAttribute(const QString &text)
{
    // The quote is replaced after escape, so the ampersand in &quot; is not itself turned into
    // &amp;quot;.
    return escape(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

void SimSoapAnswerWriter::write(const SimXmlElement &element, QString *out)
{
    *out += QLatin1Char('<') + element.name + QLatin1Char('>');
    // An element that has children writes only the children; its own text is dropped.
    if (element.children.isEmpty())
        *out += escape(element.text);
    for (const SimXmlElement &child : element.children)
        write(child, out);
    *out += QLatin1String("</") + element.name + QLatin1Char('>');
}

QByteArray SimSoapAnswerWriter::answer(const SimSoapAnswer &answer, const QString &serviceNamespace)
{
    QString out;
    out += QLatin1String("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + SimSoapNamespaces::envelope()
        + QLatin1String("\"><SOAP-ENV:Body><ns1:") + answer.method
        + QLatin1String("Response xmlns:ns1=\"") + escapeAttribute(serviceNamespace)
        + QLatin1String("\">");
    write(SimXmlElement::leaf(QStringLiteral("service"), answer.service), &out);
    // When only emptyErrorElement is set, the same four children are written from the error
    // strings. These stay empty unless setError or errorDetail filled them, which gives
    // <code></code> and so on.
    if (answer.hasError || answer.emptyErrorElement) {
        write(SimXmlElement{ QStringLiteral("error"), QString(),
                             { SimXmlElement::leaf(QStringLiteral("code"), answer.errorCode),
                               SimXmlElement::leaf(QStringLiteral("text"), answer.errorText),
                               SimXmlElement::leaf(QStringLiteral("comments"), answer.errorComments),
                               SimXmlElement::leaf(QStringLiteral("detail"), answer.errorDetail) } },
              &out);
    }
    for (const SimXmlElement &field : answer.fields)
        write(field, &out);
    out += QLatin1String("</ns1:") + answer.method
        + QLatin1String("Response></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return out.toUtf8();
}

QByteArray SimSoapAnswerWriter::fault(const QString &faultCode, const QString &faultString)
{
    QString out;
    out += QLatin1String("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + SimSoapNamespaces::envelope()
        + QLatin1String("\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>") + escape(faultCode)
        + QLatin1String("</faultcode><faultstring>") + escape(faultString)
        + QLatin1String("</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return out.toUtf8();
}
