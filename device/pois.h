#pragma once

#include <QObject>
#include <QString>

// One point of interest read from the device's POI file; never changed once built.
class Pois : public QObject
{
    Q_OBJECT

public:
    Pois(qint64 fixSec, const QString &dateTime, double longitude, double latitude, double speed,
         int track, const QString &roadName, const QString &description, const QString &transfer,
         QObject *parent = nullptr);

    qint64 fixSec = 0;
    QString dateTime;
    double longitude = 0.0;
    double latitude = 0.0;
    double speed = 0.0;
    int track = 0;
    QString roadName;
    QString description;
    QString transfer;
};
