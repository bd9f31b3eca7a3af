#include "device/devicezu.h"

#include "app/appcontext.h"
#include "app/workflow.h"
#include "device/devicelines.h"
#include "device/poisadmin.h"
#include "download/resource.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// BUILD and SDSIZE: empty or not a 32-bit decimal integer gives 0.
int numberOrZero(const QByteArray &value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

// Certificates made before this moment were issued under the old rules and are stale.
const QDateTime &certificateLimit()
{
    static const QDateTime limit(QDate(2012, 2, 3), QTime(10, 0, 0), Qt::LocalTime);
    return limit;
}

} // namespace

DeviceZu::DeviceZu(QObject *parent) : QObject(parent)
{
    reset();
}

void DeviceZu::setSerialDir(const QString &path)
{
    serialDir.setPath(path);
}

bool DeviceZu::readIdentityFile(const QString &path)
{
    if (identityFile.isOpen())
        identityFile.close();
    identityFile.setFileName(path);
    if (!identityFile.open(QIODevice::ReadOnly))
        return false;
    identityFile.close();
    const QList<QByteArray> entries = identityEntries(path);
    for (const QByteArray &entry : entries) {
        const QByteArray key = DeviceLines::keyOf(entry);
        const QByteArray value = DeviceLines::valueOf(entry);
        if (key == "ICCID")
            iccid = QString::fromLatin1(value);
        else if (key == "IMSI")
            imsi = QString::fromLatin1(value);
        else if (key == "IMEI")
            imei = QString::fromLatin1(value);
        else if (key == "BUILD")
            build = numberOrZero(value);
        else if (key == "SDSIZE")
            sdSize = numberOrZero(value);
    }
    return true;
}

bool DeviceZu::identityUsable() const
{
    if (!iccid.isEmpty() && !imei.isEmpty())
        return true;
    return build > 15599 && (!iccid.isEmpty() || !imei.isEmpty());
}

bool DeviceZu::checkIdentity()
{
    const bool usable = identityUsable();
    if (!usable)
        status = QStringLiteral("#");
    return usable;
}

QList<QByteArray> DeviceZu::identityEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts. It is taken as the bytes the device wrote, one character
    // per byte, so that no local codec can alter the numbers.
    return DeviceLines::entries(DeviceLines::withoutLineEnd(DeviceLines::readLine(file)));
}

void DeviceZu::reset()
{
    imsi.clear();
    iccid.clear();
    imei.clear();
    build = -1;
    deviceId = 0;
    status = QStringLiteral("-");
    deviceName.clear();
    modelName.clear();
    volumeRoot.clear();
    certificateUrl.clear();
    certificateId = 0;
    certificateState = 0;

    AppContext &context = appContext();
    if (context.programResource)
        context.programResource->resetResource();
    if (context.geoMapResource)
        context.geoMapResource->resetResource();
    if (context.workflow)
        context.workflow->pendingUpdates = 0;
    if (context.poisAdmin)
        context.poisAdmin->clear();
}

bool DeviceZu::certificateIsStale(const QDateTime &created)
{
    // Without any known time the file cannot be shown to be old: it is kept.
    return created.isValid() && created < certificateLimit();
}

int DeviceZu::cleanCertificateFiles()
{
    if (appContext().dataDir.isEmpty())
        return certificateState;
    QDir dataDir(appContext().dataDir);
    // The old names carry the device's own number: a name that is not a plain file name
    // could point outside the data directory, so it is left alone.
    auto isPlainName = [](const QString &name) {
        return !name.isEmpty() && !name.contains(QLatin1Char('/'))
            && !name.contains(QLatin1Char('\\'));
    };
    const QStringList staleNames{ QStringLiteral("conformite_%1.pdf").arg(imei),
                                  QStringLiteral("QUORVEL-ZU-Certificat-%1.pdf").arg(certificateId),
                                  QStringLiteral("Certificat-tessalis-%1.pdf").arg(certificateId) };
    for (const QString &name : staleNames) {
        if (isPlainName(name) && dataDir.exists(name))
            dataDir.remove(name);
    }

    if (isPlainName(certificateFileName) && dataDir.exists(certificateFileName)) {
        const QFileInfo info(dataDir.filePath(certificateFileName));
        // Where the file system keeps no birth time, the status-change time stands in.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        if (certificateIsStale(created))
            dataDir.remove(certificateFileName);
        else
            certificateState = 4;
    }
    return certificateState;
}
