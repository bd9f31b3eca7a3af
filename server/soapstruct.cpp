/*
 * Appends string or integer members in call order, returning the struct so calls chain.
 */
#include "soapstruct.h"

SoapStruct &SoapStruct::addString(const QString &name, const QString &value)
{
    m_fields.append(SoapField::string(name, value));
    return *this;
}

SoapStruct &SoapStruct::addInt(const QString &name, int value)
{
    m_fields.append(SoapField::integer(name, value));
    return *this;
}
