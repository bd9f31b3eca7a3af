#pragma once

#include <QList>
#include <QString>

// One argument of a SOAP request: a typed text, or (for an array) a list of
// structures, each a list of typed members.
struct SimSoapArgument
{
    QString name;
    QString type;   // the xsi:type as written, e.g. "xsd:string"
    QString value;
    QList<QList<SimSoapArgument>> items;
};
