/*
 * Builds an argument either from a scalar field's name, type and value, or as a named array of
 * structures.
 */
#include "soapargument.h"

SoapArgument::SoapArgument(const SoapField &scalar)
    : m_name(scalar.name()), m_xsiType(scalar.xsiType()), m_value(scalar.value())
{
}

SoapArgument::SoapArgument(const QString &name, const QList<SoapStruct> &items)
    : m_name(name), m_xsiType(QStringLiteral("SOAP-ENC:Array")), m_isArray(true), m_items(items)
{
}
