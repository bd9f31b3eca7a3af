#pragma once

#include "simpoi.h"
#include "simvolumelayout.h"

#include <QList>
#include <QString>

// A device as the services know it, and what its volume holds.
struct SimDevice
{
    QString imei;
    QString iccid;
    QString imsi;
    int deviceId = 0;
    QString status;          // status letter answered by GetDeviceStatusAndType
    int typeId = 0;
    bool registered = false;
    bool sdcardSlow = false;
    QString deviceName;
    int programBuild = 0;    // builds the services record for the device
    int mapBuild = 0;
    QString owner;           // login of the owner account, empty when none
    int certificateId = 0;
    QString certificateError; // error code answered with the certificate, e.g. "E_201"
    QString acquisitionDate;
    QString acquisitionPlace;
    int acquisitionCountryId = 0;
    QList<SimPoi> pois;
    SimVolumeLayout volume;

    bool isValid() const { return !imei.isEmpty(); }
};
