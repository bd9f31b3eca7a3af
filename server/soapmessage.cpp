/*
 * Builds one SOAP request by appending scalar and struct-array arguments in call order. Each adder
 * returns the message so calls chain. argument() looks an argument up by name, and toXml() hands
 * the whole message to SoapWriter for serialisation.
 */
#include "soapmessage.h"

#include "soapwriter.h"

SoapMessage::SoapMessage(const QString &methodName, const QString &methodNamespace)
    : m_methodName(methodName), m_methodNamespace(methodNamespace)
{
}

SoapMessage &SoapMessage::addString(const QString &name, const QString &value)
{
    m_arguments.append(SoapArgument(SoapField::string(name, value)));
    return *this;
}

SoapMessage &SoapMessage::addInt(const QString &name, int value)
{
    m_arguments.append(SoapArgument(SoapField::integer(name, value)));
    return *this;
}

SoapMessage &SoapMessage::addStructArray(const QString &name, const QList<SoapStruct> &items)
{
    m_arguments.append(SoapArgument(name, items));
    return *this;
}

SoapArgument SoapMessage::argument(const QString &name) const
{
    // A linear scan, so when two arguments share a name the one added first wins.
    for (const SoapArgument &arg : m_arguments) {
        if (arg.name() == name)
            return arg;
    }
    return SoapArgument();
}

QByteArray SoapMessage::toXml() const
{
    return SoapWriter::write(*this);
}
