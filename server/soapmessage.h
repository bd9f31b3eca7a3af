#pragma once

#include "soapargument.h"
#include "soapstruct.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One SOAP 1.1 request: the method (name and namespace URI) and its arguments
// in the order they are added. Every argument is written without namespace.
class SoapMessage
{
public:
    SoapMessage() = default;
    SoapMessage(const QString &methodName, const QString &methodNamespace);

    QString methodName() const { return m_methodName; }
    QString methodNamespace() const { return m_methodNamespace; }

    SoapMessage &addString(const QString &name, const QString &value);
    SoapMessage &addInt(const QString &name, int value);
    SoapMessage &addStructArray(const QString &name, const QList<SoapStruct> &items);

    QList<SoapArgument> arguments() const { return m_arguments; }
    // The first argument of that name; a default (nameless) one when there is none.
    SoapArgument argument(const QString &name) const;

    // The request body, UTF-8, exactly as it is posted.
    QByteArray toXml() const;

private:
    QString m_methodName;
    QString m_methodNamespace;
    QList<SoapArgument> m_arguments;
};
