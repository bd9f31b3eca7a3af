#include "soapresponse.h"

#include <QNetworkReply>
#include <QXmlStreamReader>

namespace {

const QLatin1String envelopeNamespace("http://schemas.xmlsoap.org/soap/envelope/");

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
