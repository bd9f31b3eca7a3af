#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>

// The record of the connected device: what its identity file says, where its volume is,
// and what the services have told about it. One instance lives for the whole run.
class DeviceZu : public QObject
{
    Q_OBJECT

public:
    explicit DeviceZu(QObject *parent = nullptr);

    void setSerialDir(const QString &path);
    bool readIdentityFile(const QString &path);
    // The first-line entries ("KEY=value") of the identity file at path, without changing any
    // record; empty when it cannot be read.
    static QList<QByteArray> identityEntries(const QString &path);
    // True when the device is identified; otherwise its status becomes "#".
    bool checkIdentity();
    // The rule of checkIdentity: ICCID and IMEI both known, or one of them on a build above 15599.
    bool identityUsable() const;
    void reset();
    // Deletes stale certificate files in the data directory; answers the certificate state.
    int cleanCertificateFiles();
    // True for a certificate file created before the rules of 3 February 2012, 10:00 local time.
    static bool certificateIsStale(const QDateTime &created);
    // Runs the update decision of one resource and shows its texts.
    void refreshDeviceResources(const QString &typeWord, int build);

    QDir serialDir;
    QString imsi;
    QString iccid;
    QString imei;
    int build = -1;
    int deviceId = 0;
    QString status = QStringLiteral("-");
    QString sponsorId;
    QString deviceName;
    QString modelName;
    QFile identityFile;
    QString volumeRoot;
    QString certificateUrl;
    int certificateId = 0;
    int certificateState = 0;
    QString certificateFileName;
    int deviceTypeId = 0;
    int sdSize = 0;
    bool sdCardSlow = false;
    bool registered = false;
};
