/*
 * Writes a scenario device's volume into a folder. It picks the device by IMEI, or takes the first
 * one when no IMEI is given, creates "zu" and "maps", then writes the identity file and the POI
 * file. When the layout asks for them it also writes a program archive and a map file. Every write
 * goes through writeFile, and the first failure ends make with a message in *error, leaving files
 * already written on disk. Archive and map bodies come from SimPackageGenerator, seeded through
 * seedFor with the file's own name.
 */
#include "simvolumemaker.h"

#include "simpackagegenerator.h"
#include "simscenario.h"

#include <QDir>
#include <QFile>

namespace {

// Truncates any existing file. A short write fails the same way a failed open does, and both
// report Qt's error string together with the path.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Used only when the layout's poiLines is empty. Only the last line carries TRANSFER=true.
QStringList defaultPoiLines()
{
    return {
        QStringLiteral("TYPE=POI;FIX_SEC=1331200000;DATETIME=2012-03-08 10:26:40;LAT=48.8566000000;LON=2.3522000000;ALT=35;SPEED=50.0;TRACK=90;RNAME=Rue de Rivoli;DESC=Radar fixe"),
        QStringLiteral("TYPE=POI;FIX_SEC=1331203600;DATETIME=2012-03-08 11:26:40;LAT=45.7640000000;LON=4.8357000000;ALT=170;SPEED=70.0;TRACK=180;RNAME=Avenue de la République;DESC=Feu rouge"),
        QStringLiteral("TYPE=POI;FIX_SEC=1331207200;DATETIME=2012-03-08 12:26:40;LAT=43.2965000000;LON=5.3698000000;ALT=12;SPEED=30.0;TRACK=270;RNAME=Quai du Port;DESC=Zone école;TRANSFER=true"),
    };
}

// Reads the whole generated content from offset 0 in one call, so size bytes are held in memory;
// callers pass 4096 or 8192.
QByteArray smallBytes(const QString &key, qint64 size)
{
    return SimPackageGenerator(SimPackageGenerator::seedFor(key), size).read(0, size);
}

} // namespace

bool SimVolumeMaker::make(const QString &dir, const SimScenario &scenario, const QString &imei,
                          QString *error)
{
    // A non-empty imei must match a device; there is no fallback to the first device when it
    // matches none.
    const SimDevice *device = imei.isEmpty()
        ? (scenario.devices.isEmpty() ? nullptr : &scenario.devices.first())
        : scenario.deviceByImei(imei);
    if (!device) {
        *error = imei.isEmpty() ? QStringLiteral("the scenario has no device")
                                : QStringLiteral("no device with IMEI %1 in the scenario").arg(imei);
        return false;
    }
    QDir root(dir);
    // mkpath also succeeds when the folder already exists, so an existing volume folder is reused
    // and its files are overwritten.
    if (!root.mkpath(QStringLiteral("zu")) || !root.mkpath(QStringLiteral("maps"))) {
        *error = QStringLiteral("cannot create the folders of %1").arg(dir);
        return false;
    }
    const SimVolumeLayout &volume = device->volume;
    // The first arg call fills %1 to %3 with the three strings; the numbers go in later calls,
    // which replace the lowest remaining markers, %4 and then %5. Example: build 5 and sdSize 16
    // end the line with ";BUILD=5;SDSIZE=16" and a newline.
    const QString identity = QStringLiteral("ICCID=%1;IMSI=%2;IMEI=%3;BUILD=%4;SDSIZE=%5\n")
                                 .arg(device->iccid, device->imsi, device->imei)
                                 .arg(volume.build)
                                 .arg(volume.sdSize);
    if (!writeFile(root.filePath(QStringLiteral("zu/zu.vq")), identity.toUtf8(), error))
        return false;

    const QStringList lines = volume.poiLines.isEmpty() ? defaultPoiLines() : volume.poiLines;
    // Lines are joined with newlines and the file ends with one too; UTF-8 keeps accented street
    // names intact.
    if (!writeFile(root.filePath(QStringLiteral("poi.vq")), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                   error))
        return false;

    // A build of 0 or less writes no archive. Build 512 gives "Cx_u_512.tar" of 4096 bytes.
    if (volume.build > 0) {
        const QString archive = QStringLiteral("Cx_u_%1.tar").arg(volume.build);
        if (!writeFile(root.filePath(archive), smallBytes(archive, 4096), error))
            return false;
    }
    // mapFile wins over mapBuild when both are set. An empty mapFile with mapBuild 7 gives
    // "FR-7-x.stm".
    if (volume.mapBuild > 0 || !volume.mapFile.isEmpty()) {
        const QString map = volume.mapFile.isEmpty() ? QStringLiteral("FR-%1-x.stm").arg(volume.mapBuild)
                                                     : volume.mapFile;
        // A separator of either kind, or a leading dot as in "../x" or ".hidden", is refused, so
        // the written file stays directly inside maps/.
        if (map.contains(QLatin1Char('/')) || map.contains(QLatin1Char('\\')) || map.startsWith(QLatin1Char('.'))) {
            *error = QStringLiteral("map file name \"%1\" must be a plain file name").arg(map);
            return false;
        }
        if (!writeFile(root.filePath(QStringLiteral("maps/") + map), smallBytes(map, 8192), error))
            return false;
    }
    return true;
}
