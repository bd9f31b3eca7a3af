#pragma once

#include "simsoaprequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <functional>

// Reads a SOAP 1.1 request body: envelope, body, one method element, typed
// text arguments and SOAP-encoded arrays of structures. Types are given back
// as "xsd:<name>" or "SOAP-ENC:<name>" once their prefix has been resolved.
// Whether the call matches a known method is SimSoapRequestChecker's job.
class SimSoapRequestReader
{
public:
    explicit SimSoapRequestReader(const QByteArray &body);

    // On failure *request holds what was read before the fault.
    bool read(SimSoapRequest *request, QString *error);

private:
    QXmlStreamReader::TokenType next();
    bool nextStartElement(QString *error, const QString &where);
    bool readContent(
        const QString &what, QString *error, const std::function<bool()> &onChild, QString *text = nullptr);
    bool readEnvelope(SimSoapRequest *request, QString *error);
    bool readMethod(SimSoapRequest *request, QString *error);
    bool readTyped(SimSoapArgument *argument, QString *error);
    bool readText(const QString &what, QString *text, QString *error);
    bool readArray(SimSoapArgument *argument, QString *error);
    bool expectEnd(const QString &what, QString *error);
    bool skipElement(QString *error);
    bool resolveType(const QString &what, const QString &qualified, QString *type, QString *error);
    QString resolvePrefix(const QString &prefix) const;
    bool parseError(QString *error) const;
    static bool unexpectedText(const QString &where, QString *error);

    QXmlStreamReader m_xml;
    QList<QHash<QString, QString>> m_scopes;
};
