// The device's identity file "zu.vq", read from the volume by DeviceZu::readIdentityFile():
// any bytes are read without fault, and only values of the first line are taken.
#include "device/devicezu.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_identityfile: %s\n", what);
        std::abort();
    }
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

QString identityPath()
{
    // Under TMPDIR: scripts/fuzz points it at a memory file system where there is one.
    static QTemporaryDir folder;
    require(folder.isValid(), "no temporary folder");
    return folder.filePath(QStringLiteral("zu.vq"));
}

void checkValue(const QString &value)
{
    for (const QChar c : value) {
        require(c != QLatin1Char(';') && c != QLatin1Char(',') && c != QLatin1Char('=')
                    && c != QLatin1Char('\n'),
                "separator or line end in a value");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = identityPath();
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "identity file not written");
        require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
                "identity file not written");
    }

    DeviceZu device;
    require(device.readIdentityFile(path), "readable identity file refused");
    require(!device.identityFile.isOpen(), "identity file left open");
    checkValue(device.iccid);
    checkValue(device.imsi);
    checkValue(device.imei);

    const qsizetype firstLineEnd =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)).indexOf('\n');
    const qsizetype firstLine = firstLineEnd < 0 ? qsizetype(size) : firstLineEnd;
    require(device.iccid.size() + device.imsi.size() + device.imei.size() <= firstLine,
            "values longer than the first line");

    device.checkIdentity();
    device.identityUsable();
    return 0;
}
