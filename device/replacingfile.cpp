/*
 * Writes a target file through "<target>.new" and puts it in the target's place only after flush
 * and sync succeed. Call open, then write as often as needed, then commit or cancelWriting. open
 * refuses directories and read-only targets, and write cancels on any short write. commit syncs,
 * closes and swaps the file in with one rename or move. Any failure, or destruction before commit,
 * deletes the pending file and leaves the target as it was.
 */
#include "device/replacingfile.h"

#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

// Puts from in the place of to in one step; to may exist.
bool replaceWith(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    // REPLACE_EXISTING lets the move overwrite the target; WRITE_THROUGH makes the call return
    // only once the move is on disk.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    // On POSIX systems rename replaces an existing target in one step, so no moment shows the
    // target missing.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(target)
    , m_file(pendingPath(target))
{
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        cancelWriting();
}

QString ReplacingFile::pendingPath(const QString &target)
{
    return target + QStringLiteral(".new");
}

void ReplacingFile::removeLeftover(const QString &target)
{
    const QString pending = pendingPath(target);
    if (QFile::exists(pending) && !QFile::remove(pending))
        qDebug("%s left by a stopped run could not be removed", qPrintable(pending));
}

bool ReplacingFile::open()
{
    m_cancelled = false;
    m_committed = false;
    // A target that could not be replaced is refused at once, before anything is written.
    const QFileInfo existing(m_target);
    // Checked before opening, so no pending file is created for a target the final rename could
    // not replace.
    if (existing.isDir() || (existing.exists() && !existing.isWritable())) {
        m_error = QStringLiteral("%1 cannot be replaced").arg(m_target);
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void ReplacingFile::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void ReplacingFile::write(const char *data, qint64 size)
{
    // After a cancel the pending file is closed and removed, so later writes are dropped rather
    // than recreating it.
    if (m_cancelled || !m_file.isOpen())
        return;
    if (m_file.write(data, size) != size) {
        m_error = m_file.errorString();
        cancelWriting();
    }
}

void ReplacingFile::cancelWriting()
{
    m_cancelled = true;
    if (m_file.isOpen())
        m_file.close();
    if (m_file.exists())
        m_file.remove();
}

bool ReplacingFile::commit()
{
    if (m_cancelled || !m_file.isOpen()) {
        cancelWriting();
        return false;
    }
    // On the volume before it takes the target's place.
    bool written = m_file.flush();
#if defined(Q_OS_WIN)
    written = written && _commit(m_file.handle()) == 0;
#else
    written = written && ::fsync(m_file.handle()) == 0;
#endif
    if (!written)
        m_error = m_file.errorString();
    m_file.close();
    // close writes out Qt's remaining buffer; an error at that point means the bytes did not all
    // reach the file.
    if (written && m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        written = false;
    }
    // On either failure the pending file is deleted, so the target keeps its old content.
    if (!written || !replaceWith(m_file.fileName(), m_target)) {
        if (written)
            m_error = QStringLiteral("%1 not replaced").arg(m_target);
        cancelWriting();
        return false;
    }
    m_committed = true;
    return true;
}
