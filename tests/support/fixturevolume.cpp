/*
 * Lays out files and folders for tests below a root, either inside a temporary folder this object
 * owns or at a path the caller gives. Each builder resolves its target through path(), creates the
 * missing parent folders, writes and returns *this for chaining. Failures only print a warning, so
 * a test goes on and finds the gap through exists() or readFile().
 */
#include "fixturevolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

FixtureVolume::FixtureVolume() : m_temporary(std::make_unique<QTemporaryDir>())
{
    // An invalid temporary folder is only warned about; the root is still derived from it.
    if (!m_temporary->isValid())
        qWarning("no temporary folder for the fixture volume");
    m_root = m_temporary->filePath(QStringLiteral("VOLUME"));
    QDir().mkpath(m_root);
}

// m_temporary stays null here, so nothing is removed when the object goes; the root is made
// absolute and cleaned, which drops a trailing slash.
FixtureVolume::FixtureVolume(const QString &root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
    if (!QDir().mkpath(m_root))
        qWarning("fixture volume %s not created", qPrintable(m_root));
}

FixtureVolume::~FixtureVolume() = default;

QString FixtureVolume::root() const
{
    return m_root;
}

QString FixtureVolume::path(const QString &relativePath) const
{
    // Plain concatenation with no cleaning: an empty relativePath gives the root followed by a
    // slash.
    return m_root + QLatin1Char('/') + relativePath;
}

FixtureVolume &FixtureVolume::withIdentity(const QByteArray &bytes)
{
    return withFile(QStringLiteral("zu/zu.vq"), bytes);
}

FixtureVolume &FixtureVolume::withIdentityFolderOnly()
{
    return withFolder(QStringLiteral("zu"));
}

FixtureVolume &FixtureVolume::withPoiFile(const QByteArray &bytes)
{
    return withFile(QStringLiteral("poi.vq"), bytes);
}

FixtureVolume &FixtureVolume::withBackupFile(const QByteArray &bytes)
{
    return withFile(QStringLiteral("poi.bkp"), bytes);
}

FixtureVolume &FixtureVolume::withProgramArchive(const QString &name, qint64 size)
{
    return withSizedFile(name, size);
}

FixtureVolume &FixtureVolume::withMapFile(const QString &name, qint64 size)
{
    return withSizedFile(QStringLiteral("maps/") + name, size);
}

FixtureVolume &FixtureVolume::withFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString target = path(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("fixture file %s not written", qPrintable(target));
    return *this;
}

FixtureVolume &FixtureVolume::withSizedFile(const QString &relativePath, qint64 size)
{
    const QString target = path(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("fixture file %s not created", qPrintable(target));
        return *this;
    }
    // Opening WriteOnly emptied the file, so resize extends it from zero; a size of zero succeeds
    // at once.
    if (file.resize(size))
        return *this;
    // A file system that cannot extend a file (FAT through fusefat): the zeros are written.
    const QByteArray zeros(1024 * 1024, '\0');
    // Zeros go out in 1 MiB chunks with a shorter last one, so 2.5 MiB is written as 1, 1 and 0.5
    // MiB; a failed write stops the loop and leaves the file short.
    for (qint64 left = size; left > 0; left -= zeros.size()) {
        const qint64 count = qMin<qint64>(left, zeros.size());
        if (file.write(zeros.constData(), count) != count) {
            qWarning("fixture file %s not sized", qPrintable(target));
            break;
        }
    }
    return *this;
}

FixtureVolume &FixtureVolume::withFolder(const QString &relativePath)
{
    QDir().mkpath(path(relativePath));
    return *this;
}

bool FixtureVolume::exists(const QString &relativePath) const
{
    return QFileInfo::exists(path(relativePath));
}

QByteArray FixtureVolume::readFile(const QString &relativePath) const
{
    QFile file(path(relativePath));
    // An unreadable file and an empty one both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
