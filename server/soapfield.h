#pragma once

#include <QString>

// One named, typed scalar of a SOAP message: an argument of the method or a
// member of a structure. The value is kept as the text that goes on the wire.
class SoapField
{
public:
    SoapField() = default;

    static SoapField string(const QString &name, const QString &value);
    static SoapField integer(const QString &name, int value);

    QString name() const { return m_name; }
    QString xsiType() const { return m_xsiType; }
    QString value() const { return m_value; }

    bool operator==(const SoapField &other) const;
    bool operator!=(const SoapField &other) const { return !(*this == other); }

private:
    SoapField(const QString &name, const QString &xsiType, const QString &value);

    QString m_name;
    QString m_xsiType;
    QString m_value;
};
