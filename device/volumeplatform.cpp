/*
 * Shared parts of the volume platforms. The default disk-space and file-system queries go through
 * QStorageInfo. create maps a platform kind to its implementation, and largestFileSize turns a
 * type name into FAT's size limit. An empty root or an unusable volume gives false or an empty
 * type.
 */
#include "device/volumeplatform.h"

#include <QDir>
#include <QStorageInfo>

bool VolumePlatform::queryDiskSpace(const QString &root, DiskSpace *space) const
{
    return storageInfoSpace(root, space);
}

QByteArray VolumePlatform::fileSystemType(const QString &root) const
{
    if (root.isEmpty())
        return QByteArray();
    const QStorageInfo storage(root);
    return storage.isValid() ? storage.fileSystemType() : QByteArray();
}

qint64 VolumePlatform::largestFileSize(const QByteArray &fileSystemType)
{
    // Linux names FAT "vfat" or "msdos" (and a FUSE driver "fuse.<driver>"), macOS "msdos",
    // Windows "FAT" or "FAT32". exFAT has no such limit.
    QByteArray type = fileSystemType.toLower();
    // A FUSE type is matched by its driver name: "fuse.fusefat" becomes "fusefat", which is
    // listed, giving 4294967295. "fuse.exfat" becomes "exfat", which is not, giving -1.
    if (type.startsWith("fuse."))
        type = type.mid(5);
    static const QByteArrayList fatTypes{ "vfat", "msdos", "umsdos", "fat", "fat12", "fat16", "fat32", "fusefat" };
    return fatTypes.contains(type) ? fatLargestFile : -1;
}

std::unique_ptr<VolumePlatform> VolumePlatform::create(int platformKind)
{
    switch (platformKind) {
    case 0:
        return createMacos();
    case 1:
        return createLinux();
    case 2:
        return createWindows();
    default:
        return nullptr;
    }
}

QFileInfoList VolumePlatform::mountFolderEntries(const QString &folder)
{
    // Dirs alone keeps "." and "..": the mount folder itself and its parent are examined too.
    QDir dir(folder);
    dir.setFilter(QDir::Dirs);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryInfoList();
}

bool VolumePlatform::storageInfoSpace(const QString &root, DiskSpace *space)
{
    if (root.isEmpty() || !space)
        return false;
    const QStorageInfo storage(root);
    // A volume that is not mounted or not ready makes the query fail instead of reporting zeros.
    if (!storage.isValid() || !storage.isReady())
        return false;
    const qint64 available = storage.bytesAvailable();
    const qint64 total = storage.bytesTotal();
    const qint64 totalFree = storage.bytesFree();
    // One negative count fails the whole query, so space is filled with all three counts or left
    // untouched.
    if (available < 0 || total < 0 || totalFree < 0)
        return false;
    space->freeBytesAvailable = available;
    space->totalBytes = total;
    space->totalFreeBytes = totalFree;
    return true;
}
