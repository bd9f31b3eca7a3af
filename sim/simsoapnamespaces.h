#pragma once

#include <QString>

// Namespace URIs of SOAP 1.1 with the 1999 XML Schema, as on the wire.
struct SimSoapNamespaces
{
    static QString envelope() { return QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"); }
    static QString encoding() { return QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"); }
    static QString schema() { return QStringLiteral("http://www.w3.org/1999/XMLSchema"); }
    static QString schemaInstance() { return QStringLiteral("http://www.w3.org/1999/XMLSchema-instance"); }
};
