/*
 * Builds one POI by copying each constructor argument into the public field of the same name; the
 * object holds no other state.
 */
#include "device/pois.h"

Pois::Pois(qint64 fixSec, const QString &dateTime, double longitude, double latitude,
           double speed, int track, const QString &roadName, const QString &description,
           const QString &transfer, QObject *parent)
    : QObject(parent)
    , fixSec(fixSec)
    , dateTime(dateTime)
    , longitude(longitude)
    , latitude(latitude)
    , speed(speed)
    , track(track)
    , roadName(roadName)
    , description(description)
    , transfer(transfer)
{
}
