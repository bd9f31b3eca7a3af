#pragma once

#include "simsoapargument.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One line of the request log.
struct SimRequestRecord
{
    QDateTime time;
    QString path;
    QString httpMethod;
    QString soapMethod;              // empty for downloads and unreadable requests
    QList<SimSoapArgument> arguments;
    int status = 0;                  // HTTP status answered; 0 when never answered
    QString rejection;               // why a malformed request was refused
    QStringList faults;              // injected faults applied to this request
};
