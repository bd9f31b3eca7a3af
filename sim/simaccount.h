#pragma once

#include "simpoi.h"

#include <QList>
#include <QString>

// An owner account, or a sponsor (a sponsor has no password and cannot log in).
struct SimAccount
{
    QString login;
    QString password;
    int role = 0;
    int userId = 0;
    QList<SimPoi> pois; // POIs held by the account itself, beside its devices' POIs
};
