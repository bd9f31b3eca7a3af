#pragma once

#include <QByteArray>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <memory>

// The three byte counts of a volume, as the free-space query of the system gives them.
struct DiskSpace
{
    qint64 freeBytesAvailable = 0; // free bytes the current user may use
    qint64 totalBytes = 0;
    qint64 totalFreeBytes = 0;
};

// How the operating system presents mass-storage volumes: the candidate volume roots and
// the free-space query of one root. One implementation per system; Os picks the one of the
// platform it runs on, and start-up or tests may replace it (FixedRootsPlatform).
class VolumePlatform
{
public:
    virtual ~VolumePlatform() = default;

    // Candidate volume roots in the order the scan visits them.
    virtual QFileInfoList candidateVolumes() const = 0;
    // Folders whose entries change when a volume comes or goes (watched for hot-plug).
    virtual QStringList watchedFolders() const { return QStringList(); }
    // Fills space for the volume holding root; false (space untouched) when the query fails.
    virtual bool queryDiskSpace(const QString &root, DiskSpace *space) const;
    // The type of the file system holding root as the system names it ("vfat", "msdos",
    // "FAT32", "fuse.fusefat", "ext4"...); empty when unknown.
    virtual QByteArray fileSystemType(const QString &root) const;

    // FAT's limit: a file holds at most 4 GiB - 1 byte.
    static constexpr qint64 fatLargestFile = 4294967295LL;
    // The largest file a file system of that type holds; -1 when it sets no limit we know of.
    static qint64 largestFileSize(const QByteArray &fileSystemType);

    // 0 = macOS, 1 = Linux, 2 = Windows; null for any other kind.
    static std::unique_ptr<VolumePlatform> create(int platformKind);

    // Logical drive roots in drive-letter order (E:/ style roots).
    static std::unique_ptr<VolumePlatform> createWindows();
    // The folders of mediaRoot (with "." and ".."), then the per-user mount folders the
    // desktops use: <mediaRoot>/<user>/* and <runMediaRoot>/<user>/*. An empty userName
    // means the user running the program.
    static std::unique_ptr<VolumePlatform> createLinux(
        const QString &mediaRoot = QStringLiteral("/media"),
        const QString &runMediaRoot = QStringLiteral("/run/media"),
        const QString &userName = QString());
    // The folders of volumesRoot (with "." and "..").
    static std::unique_ptr<VolumePlatform> createMacos(
        const QString &volumesRoot = QStringLiteral("/Volumes"));

    // The entries of a mount folder as the scan sees them: directories only ("." and ".."
    // included), sorted by name ignoring case.
    static QFileInfoList mountFolderEntries(const QString &folder);
    // Free-space query through QStorageInfo, shared by the non-Windows implementations.
    static bool storageInfoSpace(const QString &root, DiskSpace *space);
};
