#include "device/poisadmin.h"

#include <cmath>

#include "device/devicelines.h"
#include "device/pois.h"
#include "device/replacingfile.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// True when the file at path holds bytes of that MD5 digest.
bool sameDigest(const QString &path, const QByteArray &md5)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(QCryptographicHash::Md5);
    return digest.addData(&file) && digest.result() == md5;
}

// The values of the last fields seen. They run over the whole file: a POI line that lacks
// a field takes the value of the previous line that had it.
struct RunningValues
{
    qint64 fixSec = 0;
    QString dateTime;
    double latitude = 0.0;
    double longitude = 0.0;
    double speed = 0.0;
    int track = 0;
    QString roadName;
    QString description;
    QString transfer;
};

double decimalOrZero(const QByteArray &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // "nan" and "inf" are no positions on the road.
    return ok && std::isfinite(number) ? number : 0.0;
}

// Examines the fields of one line (without its line end) into values; true for a POI line.
bool examineLine(const QByteArray &content, RunningValues &values)
{
    bool isPoi = false;
    const QList<QByteArray> fields = DeviceLines::entries(content);
    for (const QByteArray &field : fields) {
        const QByteArray key = DeviceLines::keyOf(field);
        const QByteArray value = DeviceLines::valueOf(field);
        // Every field clears these two: they stay set only when theirs is the last field.
        values.description.clear();
        values.transfer.clear();
        if (key == "TYPE") {
            if (value != "POI")
                break;
            isPoi = true;
        } else if (key == "FIX_SEC") {
            const qsizetype dot = value.indexOf('.');
            bool ok = false;
            const qint64 seconds = (dot < 0 ? value : value.first(dot)).toLongLong(&ok, 10);
            values.fixSec = ok ? seconds : 0;
        } else if (key == "DATETIME") {
            values.dateTime = QString::fromLatin1(value);
        } else if (key == "LAT") {
            values.latitude = decimalOrZero(value);
        } else if (key == "LON") {
            values.longitude = decimalOrZero(value);
        } else if (key == "SPEED") {
            values.speed = decimalOrZero(value);
        } else if (key == "TRACK") {
            bool ok = false;
            const int track = value.toInt(&ok, 10);
            values.track = ok ? track : 0;
        } else if (key == "RNAME") {
            // The device writes its texts in UTF-8.
            values.roadName = QString::fromUtf8(value);
        } else if (key == "DESC") {
            values.description = QString::fromUtf8(value);
        } else if (key == "TRANSFER") {
            values.transfer = QString::fromUtf8(value);
        }
    }
    return isPoi;
}

} // namespace

PoisAdmin::PoisAdmin(QObject *parent) : QObject(parent) {}

PoisAdmin::~PoisAdmin()
{
    clear();
}

int PoisAdmin::read()
{
    if (!pois.isEmpty())
        return int(pois.size());

    if (poiFile.fileName().isEmpty() || backupFile.fileName().isEmpty())
        return 0;
    if (!poiFile.open(QIODevice::ReadOnly))
        return 0;
    // The marked copy replaces the backup only once it is complete, so that a full or
    // removed volume never leaves a truncated backup in place of the previous one.
    ReplacingFile backup(backupFile.fileName());
    if (!backup.open()) {
        poiFile.close();
        return 0;
    }

    // Lines are handled as the bytes the device wrote: the backup is a faithful copy of
    // the POI file, each line keeping its own ending, with only the transfer marks added.
    static const QByteArray transferMark = QByteArrayLiteral(";TRANSFER=true");
    RunningValues values;
    bool readFailed = false;
    // A copy that adds no mark is the POI file itself: the backup it would replace may hold
    // the POIs of an earlier generation (those of the last clear).
    bool marked = false;
    // A full volume shows as a short write without an error: never commit such a copy.
    // The digest of the copy: a copy equal to the present backup replaces nothing.
    QCryptographicHash digest(QCryptographicHash::Md5);
    auto write = [&backup, &digest](const QByteArray &bytes) {
        digest.addData(bytes);
        backup.write(bytes);
    };
    while (!poiFile.atEnd()) {
        QByteArray chunk = DeviceLines::readLine(poiFile);
        if (chunk.isEmpty()) {
            readFailed = true;
            break;
        }
        if (!chunk.endsWith('\n') && !poiFile.atEnd()) {
            // Far longer than any line the device writes: copied unchanged, not examined,
            // and never held in memory whole.
            write(chunk);
            while (!chunk.endsWith('\n') && !poiFile.atEnd()) {
                chunk = DeviceLines::readLine(poiFile);
                if (chunk.isEmpty()) {
                    readFailed = true;
                    break;
                }
                write(chunk);
            }
            continue;
        }

        const QByteArray content = DeviceLines::withoutLineEnd(chunk);
        QByteArray line = content;
        if (examineLine(content, values)) {
            if (values.transfer != QLatin1String("true")) {
                pois.append(new Pois(values.fixSec, values.dateTime, values.longitude,
                                     values.latitude, values.speed, values.track,
                                     values.roadName, values.description, values.transfer));
            }
            if (values.transfer.isEmpty()) {
                line += transferMark;
                marked = true;
            }
        }
        line += chunk.sliced(content.size());
        write(line);
    }
    const QString readError = poiFile.errorString();
    poiFile.close();
    if (readFailed) {
        // A partial copy must not replace the previous backup.
        backup.cancelWriting();
        qWarning("POI file not fully read: %s", qPrintable(readError));
    } else if (!marked || sameDigest(backupFile.fileName(), digest.result())) {
        backup.cancelWriting();
    } else {
        // A copy cut short keeps the present backup where it is.
        if (backup.isWriting() && !keepPreviousBackup(backupFile.fileName()))
            backup.cancelWriting();
        if (!backup.commit())
            qWarning("POI backup not written: %s", qPrintable(backup.errorString()));
    }
    return int(pois.size());
}

QString PoisAdmin::previousBackupPath(const QString &backupPath)
{
    return backupPath + QStringLiteral(".1");
}

bool PoisAdmin::keepPreviousBackup(const QString &backupPath)
{
    if (!QFileInfo::exists(backupPath))
        return true;
    const QString previous = previousBackupPath(backupPath);
    if (!copyReplacing(backupPath, previous)) {
        qWarning("POI backup not kept as %s", qPrintable(previous));
        return false;
    }
    return true;
}

bool PoisAdmin::copyReplacing(const QString &source, const QString &target, const std::function<bool()> &beforeCommit)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    ReplacingFile out(target);
    if (!out.open())
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 count = in.read(buffer.data(), buffer.size());
        if (count < 0) {
            out.cancelWriting();
            break;
        }
        if (count == 0)
            break;
        out.write(buffer.constData(), count);
    }
    if (out.isWriting() && beforeCommit && !beforeCommit())
        out.cancelWriting();
    return out.commit();
}

void PoisAdmin::clear()
{
    qDeleteAll(pois);
    pois.clear();
}
