#include "download/managerkey.h"

#include <QDir>
#include <QFile>

namespace {

// A PEM public key is a few hundred bytes; anything much larger is not one.
constexpr qint64 maxKeyBytes = 16 * 1024;

} // namespace

QString ManagerKey::path(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("manager-key.pem"));
}

QByteArray ManagerKey::read(const QString &programDir)
{
    QFile file(path(programDir));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("no manager key in %s: no downloaded manager can start", qPrintable(QDir::toNativeSeparators(programDir)));
        return QByteArray();
    }
    if (file.size() > maxKeyBytes) {
        qDebug("manager key refused: %s is too large", qPrintable(QDir::toNativeSeparators(file.fileName())));
        return QByteArray();
    }
    return file.readAll();
}
