// The device's POI file "poi.vq", read from the volume by PoisAdmin::read() once
// Os::preparePoiFiles() has bound it: any bytes are read without fault, the POI file is left
// as it was, and the backup is the POI file with transfer marks added and nothing else, or,
// when no mark was added, the previous backup left as it was.
#include "app/appcontext.h"
#include "device/os.h"
#include "device/pois.h"
#include "device/poisadmin.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray transferMark = QByteArrayLiteral(";TRANSFER=true");

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_poifile: %s\n", what);
        std::abort();
    }
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// One volume for the whole run, under TMPDIR (scripts/fuzz points it at a memory file
// system where there is one).
struct Volume
{
    QTemporaryDir folder;
    PoisAdmin admin;
    Os os;

    Volume()
    {
        require(folder.isValid(), "no temporary folder");
        appContext().poisAdmin = &admin;
        os.deviceRoot.setPath(folder.path());
    }
};

Volume &volume()
{
    static Volume instance;
    return instance;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "file not written");
    require(file.write(bytes) == bytes.size(), "file not written");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "file not readable");
    return file.readAll();
}

// The marks cannot overlap one another, so taking them all out of the POI file and out of
// its backup must leave the same bytes.
QByteArray withoutMarks(QByteArray bytes)
{
    return bytes.replace(transferMark, QByteArray());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Volume &v = volume();
    const QByteArray poiBytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString poiPath = v.folder.filePath(QStringLiteral("poi.vq"));
    const QString backupPath = v.folder.filePath(QStringLiteral("poi.bkp"));
    writeFile(poiPath, poiBytes);
    writeFile(backupPath, QByteArrayLiteral("previous backup\n"));

    require(v.os.preparePoiFiles(), "POI file not found");
    v.admin.clear();
    const int count = v.admin.read();
    require(count == v.admin.pois.size(), "count differs from the collection");
    require(count <= poiBytes.count('\n') + 1, "more POIs than lines");
    require(!v.admin.poiFile.isOpen(), "POI file left open");
    for (const Pois *poi : std::as_const(v.admin.pois))
        require(poi->transfer != QLatin1String("true"), "transferred POI collected");

    require(readFile(poiPath) == poiBytes, "POI file changed by a read");
    // A filled collection is answered as it is.
    require(v.admin.read() == count, "second read changed the collection");

    const QByteArray backup = readFile(backupPath);
    // Kept when the copy would have added no mark.
    if (backup == QByteArrayLiteral("previous backup\n"))
        return 0;
    require(backup.count('\n') == poiBytes.count('\n'), "backup has other lines");
    require(withoutMarks(backup) == withoutMarks(poiBytes), "backup is no marked copy");
    require(backup.count(transferMark) - poiBytes.count(transferMark) <= count,
            "more marks added than POIs");
    require(backup != poiBytes, "a copy without marks replaced the backup");
    return 0;
}
