#pragma once

#include "simsoapargument.h"

#include <QList>
#include <QString>

// A SOAP call as read from a request body.
struct SimSoapRequest
{
    QString method;
    QString methodNamespace;
    QList<SimSoapArgument> arguments;

    // The value of the first argument of that name, empty when absent.
    QString value(const QString &name) const
    {
        for (const SimSoapArgument &arg : arguments) {
            if (arg.name == name)
                return arg.value;
        }
        return QString();
    }
    bool has(const QString &name) const
    {
        for (const SimSoapArgument &arg : arguments) {
            if (arg.name == name)
                return true;
        }
        return false;
    }
    const SimSoapArgument *argument(const QString &name) const
    {
        for (const SimSoapArgument &arg : arguments) {
            if (arg.name == name)
                return &arg;
        }
        return nullptr;
    }
};
