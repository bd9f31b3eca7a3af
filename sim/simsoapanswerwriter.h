#pragma once

#include "simsoapanswer.h"

#include <QByteArray>
#include <QString>

// Serialises answers and SOAP Faults in the services' exact wire form.
class SimSoapAnswerWriter
{
public:
    static QByteArray answer(const SimSoapAnswer &answer, const QString &serviceNamespace);
    static QByteArray fault(const QString &faultCode, const QString &faultString);
    static QString escape(const QString &text);
    static QString escapeAttribute(const QString &text);

private:
    static void write(const SimXmlElement &element, QString *out);
};
