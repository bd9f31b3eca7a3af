#pragma once

#include "device/volumeplatform.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A device volume on a real FAT32 file system, as the device's card is: names compared
// without case, no anonymous temporary files, no links, files below 4 GiB. The image is made
// with mkfs.vfat in a temporary folder and mounted with fusefat (FUSE: /dev/fuse and the
// right to mount), or with the kernel's vfat through a loop device where the kernel has it.
// isMounted() is false otherwise and failure() tells why (for QSKIP). Unmounted when the
// object goes.
class FatVolume
{
public:
    // An image of megabytes (at least 33 for FAT32), mounted on a folder of its own.
    explicit FatVolume(int megabytes = 64);
    ~FatVolume();

    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    bool isMounted() const { return m_mounted; }
    QString failure() const { return m_failure; }
    // Where the volume is mounted (or was last mounted).
    QString path() const { return m_mountPoint; }

    // The device pulled out: the file system is unmounted.
    bool unmount();
    // The device plugged in: mounted on folder, or where it was last when folder is empty.
    bool mount(const QString &folder = QString());

    // The three counts the system gives for the volume. fusefat does not measure its file
    // system (it answers 0 bytes), so they are then read from the image's allocation table,
    // as the kernel's driver would count them.
    DiskSpace space() const;
    // A platform whose candidate volumes are roots, measured as this volume.
    std::unique_ptr<VolumePlatform> platform(const QStringList &roots) const;

private:
    QTemporaryDir m_folder;
    QString m_image;
    QString m_mountPoint;
    bool m_fuse = false;
    bool m_mounted = false;
    QString m_failure;
};
