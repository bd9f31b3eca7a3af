#include "soapresponse.h"

#include <QByteArrayView>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

const QLatin1String envelopeNamespace("http://schemas.xmlsoap.org/soap/envelope/");

// Qt's XML readers spend more than linear time on two shapes: every attribute of an element
// is compared with the ones before it, and the document builder pays for the depth of a
// chain of nested elements again at every level. An answer of the allowed size built that
// way holds the program for hours, so those shapes are refused before any parser sees them.
// The services nest a few levels deep and write a handful of attributes per element.
constexpr int maxDepth = 64;
constexpr int maxAttributes = 64;

// The answer in an encoding where the markup characters are their ASCII bytes: UTF-16 and
// UTF-32 answers are re-encoded, every other one already is.
QByteArray asciiCompatible(const QByteArray &body)
{
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(body, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8)
        return body;
    QStringDecoder decoder(*encoding);
    return QString(decoder(body)).toUtf8();
}

// One linear pass over the markup that checks the depth and the attribute count of every
// element. Well-formed markup is read exactly; anything else is left to the parser, which
// refuses it. A document type declaration is refused here already, as the parser pass does.
bool withinParserLimits(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    const char *data = bytes.constData();
    qsizetype i = 0;
    // The position just after the next terminator, or the end when there is none.
    auto skipPast = [&](QByteArrayView terminator, qsizetype from) {
        const qsizetype at = bytes.indexOf(terminator, from);
        return at < 0 ? size : at + terminator.size();
    };
    int depth = 0;
    while (i < size) {
        const qsizetype open = bytes.indexOf('<', i);
        if (open < 0)
            break;
        i = open + 1;
        const QByteArrayView rest(data + i, size - i);
        if (rest.startsWith("!--")) {
            i = skipPast("-->", i + 3);
        } else if (rest.startsWith("![CDATA[")) {
            i = skipPast("]]>", i + 8);
        } else if (rest.startsWith('?')) {
            i = skipPast("?>", i + 1);
        } else if (rest.startsWith('!')) {
            return false;
        } else if (rest.startsWith('/')) {
            --depth;
            i = skipPast(">", i);
        } else {
            // A start tag: its attributes are its "=" signs outside quoted values.
            int attributes = 0;
            char quote = 0;
            char last = 0;
            for (; i < size && (quote || data[i] != '>'); ++i) {
                const char c = data[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=' && ++attributes > maxAttributes) {
                    return false;
                }
                last = c;
            }
            ++i;
            // An empty element takes a level of its own without opening one.
            if (depth + 1 > maxDepth)
                return false;
            if (last != '/')
                ++depth;
        }
    }
    return true;
}

// What a namespace-aware pass over the answer finds out.
struct EnvelopeScan
{
    bool wellFormed = false;
    bool isEnvelope = false;
    bool isFault = false;
    QString faultString;
    QString faultCode;
};

EnvelopeScan scanEnvelope(const QByteArray &body)
{
    EnvelopeScan scan;
    if (!withinParserLimits(asciiCompatible(body)))
        return scan;
    QXmlStreamReader reader(body);
    bool rootIsEnvelope = false;
    bool hasBody = false;
    bool inBody = false;
    bool inFault = false;
    bool faultStringSeen = false;
    bool faultCodeSeen = false;
    int depth = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Declarations and entities are never expanded: the services
            // have no use for them, and they are the way to blow up a parser.
            return scan;
        case QXmlStreamReader::StartElement: {
            ++depth;
            const bool soapNs = reader.namespaceUri() == envelopeNamespace;
            const QStringView name = reader.name();
            if (depth == 1) {
                rootIsEnvelope = soapNs && name == QLatin1String("Envelope");
            } else if (depth == 2 && rootIsEnvelope && soapNs && name == QLatin1String("Body")) {
                hasBody = true;
                inBody = true;
            } else if (depth == 3 && inBody && soapNs && name == QLatin1String("Fault")
                       && !scan.isFault) {
                scan.isFault = true;
                inFault = true;
            } else if (depth == 4 && inFault && name == QLatin1String("faultstring")
                       && !faultStringSeen) {
                faultStringSeen = true;
                scan.faultString = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth; // readElementText() consumed the end tag
            } else if (depth == 4 && inFault && name == QLatin1String("faultcode")
                       && !faultCodeSeen) {
                faultCodeSeen = true;
                scan.faultCode = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 3)
                inFault = false;
            else if (depth == 2)
                inBody = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return EnvelopeScan();

    scan.wellFormed = true;
    scan.isEnvelope = rootIsEnvelope && hasBody;
    if (!scan.isEnvelope) {
        scan.isFault = false;
        scan.faultString.clear();
        scan.faultCode.clear();
    }
    return scan;
}

} // namespace

SoapResponse SoapResponse::fault(const QString &faultString, const QString &faultCode)
{
    SoapResponse response;
    response.m_fault = true;
    response.m_faultString = faultString;
    response.m_faultCode = faultCode;
    return response;
}

SoapResponse SoapResponse::transportFault(int networkError, const QString &errorString)
{
    return fault(QStringLiteral("Network transport error (%1): %2").arg(networkError).arg(errorString));
}

SoapResponse SoapResponse::tooLargeFault(qint64 maxBodySize)
{
    return transportFault(QNetworkReply::UnknownContentError,
                          QStringLiteral("Answer too large (more than %1 bytes)").arg(maxBodySize));
}

SoapResponse SoapResponse::fromReply(const QByteArray &body, int httpStatus, int networkError,
                                     const QString &networkErrorString, qint64 maxBodySize)
{
    if (body.size() > maxBodySize) {
        SoapResponse response = tooLargeFault(maxBodySize);
        response.m_httpStatus = httpStatus;
        return response;
    }

    const EnvelopeScan scan = scanEnvelope(body);
    SoapResponse response;
    if (scan.isFault) {
        // A SOAP fault says more than the HTTP status that came with it.
        response = fault(scan.faultString, scan.faultCode);
    } else if (networkError != QNetworkReply::NoError) {
        response = transportFault(networkError, networkErrorString);
    } else if (!scan.wellFormed) {
        response = fault(QStringLiteral("XML parse error"));
    } else if (!scan.isEnvelope) {
        response = fault(QStringLiteral("SOAP structure invalid"));
    } else if (httpStatus != 200 && httpStatus != 100) {
        response = fault(QStringLiteral("HTTP error %1").arg(httpStatus));
    } else {
        QDomDocument document;
        if (!document.setContent(body, false)) {
            response = fault(QStringLiteral("XML parse error"));
        } else {
            response.m_fault = false;
            response.m_document = document;
        }
    }
    response.m_httpStatus = httpStatus;
    response.m_body = body;
    return response;
}
