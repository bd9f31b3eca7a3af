#pragma once

#include "soapfield.h"

#include <QList>

// One item of a SOAP array argument: an ordered list of named scalar members.
class SoapStruct
{
public:
    SoapStruct &addString(const QString &name, const QString &value);
    SoapStruct &addInt(const QString &name, int value);

    QList<SoapField> fields() const { return m_fields; }

    bool operator==(const SoapStruct &other) const { return m_fields == other.m_fields; }
    bool operator!=(const SoapStruct &other) const { return !(*this == other); }

private:
    QList<SoapField> m_fields;
};
