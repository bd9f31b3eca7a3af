#pragma once

#include <QList>
#include <QString>

// The calls the services accept: the endpoint each is posted to, the service
// name its answer carries and its arguments in order.
class SimMethodCatalog
{
public:
    static QString deviceServicesPath() { return QStringLiteral("/people/ws/r/deviceservices/QuorvelZuServices"); }
    static QString commonServicesPath() { return QStringLiteral("/people/ws/r/commonServices"); }

    struct Parameter
    {
        QString name;
        QString type;      // "xsd:string", "xsd:int" or "SOAP-ENC:Array"
        bool optional = false;
    };

    struct Method
    {
        QString name;
        QString path;
        QString serviceName;
        QList<Parameter> parameters;
    };

    // nullptr for an unknown method.
    static const Method *find(const QString &name);
    static bool isSoapPath(const QString &path);
    // The members of one structure of the SendPois list, in order.
    static QList<Parameter> poiListMembers();
};
