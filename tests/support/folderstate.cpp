/*
 * Walks every entry below folder, hidden and system ones included, and records folders and skipped
 * names by relative path alone and every other file as path, byte count and MD5 hex. An unreadable
 * file is hashed over a fixed marker text, and sorting makes the list independent of the
 * iterator's order.
 */
#include "folderstate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QStringList folderState(const QString &folder, const QStringList &skipped)
{
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (skipped.contains(name) || QFileInfo(path).isDir()) {
            state << name;
            continue;
        }
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        state << name + QLatin1Char(' ') + QString::number(bytes.size()) + QLatin1Char(' ')
                     + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    state.sort();
    return state;
}
