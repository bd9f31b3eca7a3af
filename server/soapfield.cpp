/*
 * Holds one named scalar with its xsi type and text value; the factories fix the type, and
 * integers are stored as decimal text.
 */
#include "soapfield.h"

SoapField::SoapField(const QString &name, const QString &xsiType, const QString &value)
    : m_name(name), m_xsiType(xsiType), m_value(value)
{
}

SoapField SoapField::string(const QString &name, const QString &value)
{
    return SoapField(name, QStringLiteral("xsd:string"), value);
}

SoapField SoapField::integer(const QString &name, int value)
{
    return SoapField(name, QStringLiteral("xsd:int"), QString::number(value));
}

// Equal only when name, type and text all match, so an int 5 differs from a string "5".
bool SoapField::operator==(const SoapField &other) const
{
    return m_name == other.m_name && m_xsiType == other.m_xsiType && m_value == other.m_value;
}
