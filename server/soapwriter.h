#pragma once

#include <QByteArray>
#include <QString>

class SoapMessage;

// Serialises a SoapMessage to the SOAP 1.1 envelope the services expect:
// UTF-8, no declaration, no indentation, the method prefixed "fjs1".
class SoapWriter
{
public:
    static QByteArray write(const SoapMessage &message);

    static QString escapeText(const QString &text);
    static QString escapeAttribute(const QString &text);

private:
    static void writeScalar(QString &out, const QString &name, const QString &xsiType,
                            const QString &value);
};
