#include "device/os.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/poisadmin.h"
#include "device/replacingfile.h"

#include <QFile>

Os::Os(QObject *parent) : QObject(parent)
{
#if defined(Q_OS_WIN)
    platformKind = 2;
#elif defined(Q_OS_MACOS)
    platformKind = 0;
#else
    platformKind = 1;
#endif
}

Os::~Os() = default;

void Os::setVolumePlatform(std::unique_ptr<VolumePlatform> platform)
{
    m_platform = std::move(platform);
}

VolumePlatform *Os::platform(std::unique_ptr<VolumePlatform> &holder) const
{
    if (m_platform)
        return m_platform.get();
    holder = VolumePlatform::create(platformKind);
    return holder.get();
}

void Os::listVolumes()
{
    std::unique_ptr<VolumePlatform> holder;
    // An unknown platform kind lists nothing and keeps the previous list.
    if (VolumePlatform *volumePlatform = platform(holder))
        volumes = volumePlatform->candidateVolumes();
}

bool Os::detectDevice()
{
    listVolumes();
    DeviceZu *device = appContext().device;
    if (!device)
        return false;

    // Every volume is visited: with two devices connected, the last one is kept.
    bool found = false;
    QString deviceVolumeRoot;
    for (const QFileInfo &volume : std::as_const(volumes)) {
        if (!volume.isDir())
            continue;
        const QString root = volume.absoluteFilePath();
        if (!QDir(root).exists(QStringLiteral("zu")))
            continue;
        // E:/ gives E://zu; the doubled separator does no harm and keeps E:/ as the root.
        const QString serialPath = root + QStringLiteral("/zu");
        device->setSerialDir(serialPath);
        if (!device->serialDir.exists(QStringLiteral("zu.vq")))
            continue;
        device->volumeRoot = serialPath.left(serialPath.lastIndexOf(QLatin1Char('/')));
        if (device->readIdentityFile(serialPath + QStringLiteral("/zu.vq"))) {
            found = true;
            deviceVolumeRoot = device->volumeRoot;
        } else if (found) {
            // A volume whose identity cannot be read does not count: the identity read
            // earlier must stay with its own volume, where updates will be copied.
            device->volumeRoot = deviceVolumeRoot;
        }
    }
    if (found)
        readDiskSpace(device->volumeRoot);
    return found;
}

QStringList Os::deviceVolumeRoots() const
{
    std::unique_ptr<VolumePlatform> holder;
    const VolumePlatform *volumePlatform = platform(holder);
    QStringList roots;
    if (!volumePlatform)
        return roots;
    for (const QFileInfo &volume : volumePlatform->candidateVolumes()) {
        const QString root = volume.absoluteFilePath();
        if (volume.isDir() && QFileInfo(root + QStringLiteral("/zu/zu.vq")).isFile())
            roots << QDir::cleanPath(root);
    }
    return roots;
}

QStringList Os::watchedFolders() const
{
    std::unique_ptr<VolumePlatform> holder;
    const VolumePlatform *volumePlatform = platform(holder);
    return volumePlatform ? volumePlatform->watchedFolders() : QStringList();
}

void Os::readDiskSpace(const QString &root)
{
    deviceRoot.setPath(root);
    totalBytes = 0;
    totalFreeBytes = 0;
    freeBytesAvailable = 0;
    std::unique_ptr<VolumePlatform> holder;
    VolumePlatform *volumePlatform = platform(holder);
    DiskSpace space;
    if (volumePlatform && volumePlatform->queryDiskSpace(root, &space)) {
        totalBytes = space.totalBytes;
        totalFreeBytes = space.totalFreeBytes;
        freeBytesAvailable = space.freeBytesAvailable;
    }
    fileSystemType = volumePlatform ? volumePlatform->fileSystemType(root) : QByteArray();
}

qint64 Os::largestFileSize() const
{
    return VolumePlatform::largestFileSize(fileSystemType);
}

bool Os::preparePoiFiles()
{
    PoisAdmin *poisAdmin = appContext().poisAdmin;
    if (!poisAdmin)
        return false;
    // Bound to the device just detected even when it has no POI file yet: a download from
    // the account must write to this device, never to the files of a previous one.
    for (QFile *file : { &poisAdmin->poiFile, &poisAdmin->backupFile }) {
        if (file->isOpen())
            file->close();
    }
    poisAdmin->poiFile.setFileName(deviceRoot.filePath(QStringLiteral("poi.vq")));
    poisAdmin->backupFile.setFileName(deviceRoot.filePath(QStringLiteral("poi.bkp")));
    // A rewrite stopped on this device (program killed, device pulled out) leaves nothing.
    for (const QFile *file : { &poisAdmin->poiFile, &poisAdmin->backupFile })
        ReplacingFile::removeLeftover(file->fileName());
    ReplacingFile::removeLeftover(PoisAdmin::previousBackupPath(poisAdmin->backupFile.fileName()));
    return deviceRoot.exists(QStringLiteral("poi.vq"));
}

void Os::releasePoiFiles()
{
    PoisAdmin *poisAdmin = appContext().poisAdmin;
    if (!poisAdmin)
        return;
    for (QFile *file : { &poisAdmin->poiFile, &poisAdmin->backupFile }) {
        if (file->isOpen())
            file->close();
        file->setFileName(QString());
    }
}

bool Os::poiFilesOnDevice() const
{
    const AppContext &context = appContext();
    if (!context.poisAdmin || !context.device || context.device->volumeRoot.isEmpty())
        return false;
    const QString poiPath = context.poisAdmin->poiFile.fileName();
    if (poiPath.isEmpty() || context.poisAdmin->backupFile.fileName().isEmpty())
        return false;
    const QDir volume(context.device->volumeRoot);
    return QFileInfo(poiPath).absolutePath() == volume.absolutePath()
        && QFileInfo(context.poisAdmin->backupFile.fileName()).absolutePath() == volume.absolutePath()
        && volume.exists(QStringLiteral("zu/zu.vq"));
}

namespace {

// True when both files can be read and hold the same bytes.
bool sameBytes(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        const QByteArray chunk = a.read(64 * 1024);
        if (chunk.isEmpty() || b.read(chunk.size()) != chunk)
            return false;
    }
    return true;
}

} // namespace

bool Os::backupAndResetPoiFile(bool writeMarker)
{
    const QByteArray reset = writeMarker ? QByteArrayLiteral(";") : QByteArray();
    // Already reset: the backup keeps the POIs of the last clear.
    if (poiFileHolds(reset))
        return true;
    return backupPoiFile() && replacePoiFile(reset);
}

bool Os::poiFileHolds(const QByteArray &content) const
{
    const PoisAdmin *poisAdmin = appContext().poisAdmin;
    if (!poisAdmin || poisAdmin->poiFile.fileName().isEmpty())
        return false;
    QFile file(poisAdmin->poiFile.fileName());
    return file.open(QIODevice::ReadOnly) && file.size() == content.size() && file.readAll() == content;
}

bool Os::backupPoiFile()
{
    PoisAdmin *poisAdmin = appContext().poisAdmin;
    if (!poisAdmin)
        return false;
    QFile &poiFile = poisAdmin->poiFile;
    const QString poiPath = poiFile.fileName();
    const QString backupPath = deviceRoot.filePath(QStringLiteral("poi.bkp"));
    if (poiPath.isEmpty())
        return false;
    if (poiFile.isOpen())
        poiFile.close();
    if (QFileInfo::exists(backupPath) && (poiFileHolds(QByteArrayLiteral(";")) || poiFileHolds(QByteArray()))) {
        qDebug("POI file holds no POI: the backup is kept");
        return true;
    }
    if (sameBytes(poiPath, backupPath))
        return true;
    // Without a complete backup the driver's POIs would be lost: keep the POI file.
    if (!PoisAdmin::copyReplacing(poiPath, backupPath,
                                  [&backupPath] { return PoisAdmin::keepPreviousBackup(backupPath); })) {
        qWarning("POI file not saved to %s", qPrintable(backupPath));
        return false;
    }
    return true;
}

bool Os::replacePoiFile(const QByteArray &content)
{
    PoisAdmin *poisAdmin = appContext().poisAdmin;
    if (!poisAdmin || poisAdmin->poiFile.fileName().isEmpty())
        return false;
    QFile &poiFile = poisAdmin->poiFile;
    if (poiFile.isOpen())
        poiFile.close();
    // Never emptied in place: the new file is written beside it, synced, then renamed over it.
    ReplacingFile out(poiFile.fileName());
    if (!out.open()) {
        qWarning("POI file not rewritten: %s", qPrintable(out.errorString()));
        return false;
    }
    out.write(content);
    if (!out.commit()) {
        qWarning("POI file not rewritten: %s", qPrintable(out.errorString()));
        return false;
    }
    return true;
}
