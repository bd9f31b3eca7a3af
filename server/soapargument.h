#pragma once

#include "soapfield.h"
#include "soapstruct.h"

#include <QList>

// One argument of a SOAP method: a scalar (xsd:string or xsd:int) or an
// encoded array of structures (SOAP-ENC:Array, value empty, the items aside).
class SoapArgument
{
public:
    SoapArgument() = default;
    explicit SoapArgument(const SoapField &scalar);
    SoapArgument(const QString &name, const QList<SoapStruct> &items);

    QString name() const { return m_name; }
    QString xsiType() const { return m_xsiType; }
    QString value() const { return m_value; }
    bool isArray() const { return m_isArray; }
    QList<SoapStruct> items() const { return m_items; }

private:
    QString m_name;
    QString m_xsiType;
    QString m_value;
    bool m_isArray = false;
    QList<SoapStruct> m_items;
};
