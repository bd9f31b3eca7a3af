#pragma once

#include "device/volumeplatform.h"

#include <QDir>
#include <QFileInfoList>
#include <QObject>
#include <QString>

#include <memory>

// Knows how the system presents the device volume: lists the candidate volumes, finds the
// one that holds the device's identity folder, measures it, and handles the POI file and
// its backup at its root. It also holds the values of the settings file.
class Os : public QObject
{
    Q_OBJECT

public:
    explicit Os(QObject *parent = nullptr);
    ~Os() override;

    // Fills volumes with the candidate volume roots of the platform.
    void listVolumes();
    // Scans every candidate volume; the last one whose "zu" folder holds a readable "zu.vq"
    // is the device. True when one was found; then the volume is measured.
    bool detectDevice();
    // The candidate volumes that hold a device identity file, without touching the detected
    // device (to notice a device plugged in or pulled out).
    QStringList deviceVolumeRoots() const;
    // The folders where volumes show up, to be watched.
    QStringList watchedFolders() const;
    // Makes root the device root and measures it; the three counts are 0 when the query fails.
    // Also notes the volume's file system type.
    void readDiskSpace(const QString &root);
    // The largest file the device volume's file system holds (FAT: 4 GiB - 1 byte); -1 when
    // it sets no limit we know of.
    qint64 largestFileSize() const;

    // Binds the POI file and its backup at the device root; true when "poi.vq" is there.
    bool preparePoiFiles();
    // Unbinds them: no device is detected, so no POI file may be written.
    void releasePoiFiles();
    // True when the POI files are bound at the root of the detected device's volume and the
    // device is still there (its identity file is): the only place a POI action may write.
    bool poiFilesOnDevice() const;
    // Saves "poi.vq" as "poi.bkp" and recreates it empty (or holding ";" with writeMarker).
    // False, with the POI file left in place, when the backup or the rewrite fails.
    bool backupAndResetPoiFile(bool writeMarker);
    // The two halves of a rewrite of the POI file: the present file saved whole as
    // "poi.bkp", then the POI file replaced by content. Each replaces its file only once the
    // new one is complete on the volume, so a program stopped at any moment leaves every
    // POI whole in one of the two files.
    // A POI file that holds no POI (nothing, or ";") never replaces an existing backup.
    bool backupPoiFile();
    bool replacePoiFile(const QByteArray &content);
    // True when "poi.vq" holds exactly content: rewriting it would change nothing, and the
    // backup of the previous generation must stay.
    bool poiFileHolds(const QByteArray &content) const;

    // Reads and brings up to date the settings file in the data directory.
    void readSettings();
    // The same for the executable at executablePath (a test plays several builds with it).
    void readSettings(const QString &executablePath);

    // Replaces the platform's own volume listing and free-space query.
    void setVolumePlatform(std::unique_ptr<VolumePlatform> platform);

    qint64 totalBytes = 0;
    qint64 totalFreeBytes = 0;
    qint64 freeBytesAvailable = 0;
    // The file system type of the device volume, as the system names it; empty when unknown.
    QByteArray fileSystemType;
    int lastBuild = 0;
    QString applicationDir;
    QString applicationName;
    QString lastApplicationDir;
    QString lastApplicationName;
    // An empty path: the current directory until a device is found.
    QDir deviceRoot{ QString() };
    // 0 = macOS, 1 = Linux, 2 = Windows.
    int platformKind = 1;
    QFileInfoList volumes;

private:
    // The replacement platform when one was set, otherwise the one of platformKind (held in
    // holder); null for an unknown kind.
    VolumePlatform *platform(std::unique_ptr<VolumePlatform> &holder) const;

    std::unique_ptr<VolumePlatform> m_platform;
};
