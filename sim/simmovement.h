#pragma once

#include <QString>

// One roqMovement call as received.
struct SimMovement
{
    QString personId;
    QString code;
    QString description;
    QString roqPoints;
    QString sign;
    QString imei;
    QString confirm;
};
