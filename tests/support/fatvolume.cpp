/*
 * Builds a FAT32 image in a temporary folder, formats it with mkfs.vfat and mounts it through
 * fusefat or a kernel loop mount. The constructor runs these steps in order and stops at the first
 * that fails, leaving isMounted() false and the reason in m_failure. mount() and unmount() switch
 * the same image on and off at the remembered mount point. space() measures the volume, and
 * FatVolumePlatform passes that measure to code that asks a VolumePlatform for disk space.
 */
#include "fatvolume.h"

#include "device/fixedrootsplatform.h"
#include "tmpfsmount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtEndian>

namespace {

// Looks on PATH first, then in /usr/sbin and /sbin, which may be missing from an ordinary user's
// PATH; an empty result means neither search found the program.
QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
        ? QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") })
        : found;
}

bool kernelHasVfat()
{
    QFile filesystems(QStringLiteral("/proc/filesystems"));
    // Each line of /proc/filesystems puts a tab before the type name, so this match finds vfat
    // whether or not the line is flagged nodev.
    return filesystems.open(QIODevice::ReadOnly) && filesystems.readAll().contains("\tvfat\n");
}

// Free and total bytes of the FAT32 file system in image, counted on its first allocation
// table; false when the image is not FAT32.
bool countFat32(const QString &image, qint64 *freeBytes, qint64 *totalBytes)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray boot = file.read(512);
    if (boot.size() != 512)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(boot.constData());
    // Fields of the FAT32 boot sector at their standard offsets: bytes per sector, sectors per
    // cluster, reserved sectors, number of tables, 32-bit total sectors and 32-bit sectors per
    // table.
    const qint64 sectorBytes = qFromLittleEndian<quint16>(bytes + 11);
    const qint64 clusterSectors = bytes[13];
    const qint64 reservedSectors = qFromLittleEndian<quint16>(bytes + 14);
    const qint64 fatCount = bytes[16];
    const qint64 totalSectors = qFromLittleEndian<quint32>(bytes + 32);
    const qint64 fatSectors = qFromLittleEndian<quint32>(bytes + 36);
    if (sectorBytes == 0 || clusterSectors == 0 || fatSectors == 0)
        return false;
    // Data clusters are what is left after the reserved area and every table: 131072 total
    // sectors, 32 reserved, 2 tables of 1000 sectors and 1 sector per cluster give 129040
    // clusters, so 129042 × 4 table bytes are read.
    const qint64 clusters = (totalSectors - reservedSectors - fatCount * fatSectors) / clusterSectors;
    if (!file.seek(reservedSectors * sectorBytes))
        return false;
    // Entries 0 and 1 are reserved; cluster n is entry n.
    const QByteArray table = file.read((clusters + 2) * 4);
    if (table.size() != (clusters + 2) * 4)
        return false;
    const auto *entries = reinterpret_cast<const uchar *>(table.constData());
    qint64 freeClusters = 0;
    for (qint64 n = 2; n < clusters + 2; ++n) {
        // Only the low 28 bits of a FAT32 entry hold the cluster value; zero there marks a free
        // cluster.
        if ((qFromLittleEndian<quint32>(entries + 4 * n) & 0x0FFFFFFF) == 0)
            ++freeClusters;
    }
    *freeBytes = freeClusters * clusterSectors * sectorBytes;
    *totalBytes = clusters * clusterSectors * sectorBytes;
    return true;
}

// Volume roots on the FAT volume, measured as it.
class FatVolumePlatform : public FixedRootsPlatform
{
public:
    FatVolumePlatform(const QStringList &roots, const FatVolume *volume)
        : FixedRootsPlatform(roots)
        , m_volume(volume)
    {
    }

    // Every root gets the one volume's space; false while unmounted, as for a card that is out.
    bool queryDiskSpace(const QString &, DiskSpace *space) const override
    {
        if (!m_volume->isMounted())
            return false;
        *space = m_volume->space();
        return true;
    }

private:
    // Not owned: the platform must not outlive the FatVolume that made it.
    const FatVolume *m_volume;
};

} // namespace

FatVolume::FatVolume(int megabytes)
{
#ifdef Q_OS_LINUX
    const QString mkfs = findProgram(QStringLiteral("mkfs.vfat"));
    const QString fusefat = findProgram(QStringLiteral("fusefat"));
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the FAT image");
        return;
    }
    if (mkfs.isEmpty()) {
        m_failure = QStringLiteral("mkfs.vfat (dosfstools) is not installed");
        return;
    }
    // FUSE is used when both /dev/fuse and fusefat exist; otherwise the kernel must list vfat for
    // the loop mount.
    m_fuse = QFile::exists(QStringLiteral("/dev/fuse")) && !fusefat.isEmpty();
    if (!m_fuse && !kernelHasVfat()) {
        m_failure = QStringLiteral("no FAT driver: neither fusefat with /dev/fuse nor the kernel's vfat");
        return;
    }
    // A sparse image: only what the file system writes takes room.
    m_image = m_folder.filePath(QStringLiteral("card.img"));
    QFile image(m_image);
    // Resizing the new empty file extends it without writing data, so the image is sparse; it is
    // closed before mkfs.vfat opens it.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) * 1024 * 1024)) {
        m_failure = QStringLiteral("FAT image not created: ") + image.errorString();
        return;
    }
    image.close();
    // An empty answer from runSystemCommand counts as success; any other text is the error.
    m_failure = runSystemCommand(mkfs, { QStringLiteral("-F"), QStringLiteral("32"), m_image });
    if (!m_failure.isEmpty()) {
        m_failure = QStringLiteral("mkfs.vfat failed: ") + m_failure;
        return;
    }
    const QString mountPoint = m_folder.filePath(QStringLiteral("card"));
    QDir().mkpath(mountPoint);
    mount(mountPoint);
#else
    Q_UNUSED(megabytes);
    m_failure = QStringLiteral("FAT images are mounted only on Linux");
#endif
}

FatVolume::~FatVolume()
{
    unmount();
}

bool FatVolume::mount(const QString &folder)
{
    // Refuses a second mount, and an object whose constructor stopped before the image path was
    // set.
    if (m_mounted || m_image.isEmpty())
        return false;
    if (!folder.isEmpty())
        m_mountPoint = folder;
    if (m_fuse) {
        // rw+ opens the image for writing (fusefat mounts read-only by default).
        m_failure = runSystemCommand(findProgram(QStringLiteral("fusefat")),
                                     { QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mountPoint });
        if (!m_failure.isEmpty())
            m_failure = QStringLiteral("fusefat cannot mount the FAT image here: ") + m_failure;
    } else {
        m_failure = runSystemCommand(QStringLiteral("mount"), { QStringLiteral("-t"), QStringLiteral("vfat"),
                                                               QStringLiteral("-o"), QStringLiteral("loop"), m_image,
                                                               m_mountPoint });
        if (!m_failure.isEmpty())
            m_failure = QStringLiteral("cannot mount the FAT image through a loop device here: ") + m_failure;
    }
    // Each attempt overwrites m_failure, so a later successful mount clears an earlier reason.
    m_mounted = m_failure.isEmpty();
    return m_mounted;
}

bool FatVolume::unmount()
{
    if (!m_mounted)
        return false;
    QString error = runSystemCommand(QStringLiteral("umount"), { m_mountPoint });
    // When umount fails on a fusefat mount, fusermount -u is tried; if both fail the volume stays
    // marked mounted, so a later call can try again.
    if (!error.isEmpty() && m_fuse)
        error = runSystemCommand(QStringLiteral("fusermount"), { QStringLiteral("-u"), m_mountPoint });
    if (!error.isEmpty()) {
        qWarning("FAT volume at %s not unmounted: %s", qPrintable(m_mountPoint), qPrintable(error));
        return false;
    }
    m_mounted = false;
    return true;
}

DiskSpace FatVolume::space() const
{
    DiskSpace space;
    // Under the kernel driver the mounted file system is asked; under fusefat the image's table is
    // counted, and if that fails every count stays at DiskSpace's default.
    if (!m_fuse) {
        VolumePlatform::storageInfoSpace(m_mountPoint, &space);
        return space;
    }
    qint64 freeBytes = 0;
    qint64 totalBytes = 0;
    if (countFat32(m_image, &freeBytes, &totalBytes)) {
        space.freeBytesAvailable = freeBytes;
        space.totalFreeBytes = freeBytes;
        space.totalBytes = totalBytes;
    }
    return space;
}

std::unique_ptr<VolumePlatform> FatVolume::platform(const QStringList &roots) const
{
    return std::make_unique<FatVolumePlatform>(roots, this);
}
