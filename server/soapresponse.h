#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// The outcome of one SOAP exchange: a fault, or an answer envelope whose
// document was loaded without namespace processing (tags keep their prefix).
class SoapResponse
{
public:
    static constexpr qint64 DefaultMaxBodySize = 32 * 1024 * 1024;

    // Nothing received yet: a fault without text.
    SoapResponse() = default;

    // Turns what came back from the HTTP exchange into a response. The body
    // is read even on an HTTP error status, since services send their SOAP
    // faults with status 500.
    static SoapResponse fromReply(const QByteArray &body, int httpStatus, int networkError,
                                  const QString &networkErrorString,
                                  qint64 maxBodySize = DefaultMaxBodySize);

    static SoapResponse fault(const QString &faultString, const QString &faultCode = QString());
    // "Network transport error (code): text".
    static SoapResponse transportFault(int networkError, const QString &errorString);
    // The answer passed maxBodySize bytes and was not read further.
    static SoapResponse tooLargeFault(qint64 maxBodySize);

    bool isFault() const { return m_fault; }
    QString faultString() const { return m_faultString; }
    QString faultCode() const { return m_faultCode; }

    int httpStatus() const { return m_httpStatus; }
    QByteArray body() const { return m_body; }
    // The answer envelope; empty for a fault.
    QDomDocument document() const { return m_document; }

private:
    bool m_fault = true;
    QString m_faultString;
    QString m_faultCode;
    int m_httpStatus = 0;
    QByteArray m_body;
    QDomDocument m_document;
};
