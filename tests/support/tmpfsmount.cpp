/*
 * Wraps the mount and umount commands for the tests. runSystemCommand runs one command to its end
 * and reports its error output. TmpfsMount mounts a size-limited tmpfs on its own temporary
 * folder, and ReadOnlySwitch bind-mounts a folder onto itself so that it can be switched
 * read-only. Each class sets m_mounted only after a successful mount, and remounting and the
 * destructor's umount act only then; off Linux nothing runs and failure() gives the reason.
 */
#include "tmpfsmount.h"

#include <QProcess>

QString runSystemCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return program + QStringLiteral(" could not be started");
    // Waits without a time limit for the command to end.
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A nonzero exit or a crash with nothing on stderr is reported as "<program> failed".
    return error.isEmpty() ? program + QStringLiteral(" failed") : error;
}

TmpfsMount::TmpfsMount(const QString &size)
{
#ifdef Q_OS_LINUX
    // The temporary folder could not be created, so there is nothing to mount on.
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder to mount on");
        return;
    }
    // With the default size this runs "mount -t tmpfs -o size=4m tmpfs <folder>".
    m_failure = runSystemCommand(QStringLiteral("mount"),
                    { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_folder.path() });
    m_mounted = m_failure.isEmpty();
    if (!m_mounted)
        m_failure = QStringLiteral("cannot mount a tmpfs here: ") + m_failure;
#else
    Q_UNUSED(size);
    m_failure = QStringLiteral("tmpfs volumes exist only on Linux");
#endif
}

bool TmpfsMount::remount(const QString &options)
{
    if (!m_mounted)
        return false;
    // The options follow "remount,", so "size=1k" becomes "remount,size=1k"; success leaves
    // failure() empty.
    m_failure = runSystemCommand(QStringLiteral("mount"),
                    { QStringLiteral("-o"), QStringLiteral("remount,") + options, m_folder.path() });
    return m_failure.isEmpty();
}

TmpfsMount::~TmpfsMount()
{
    if (!m_mounted)
        return;
    // Runs before the member QTemporaryDir is destroyed, so the folder is unmounted before it is
    // removed.
    const QString error = runSystemCommand(QStringLiteral("umount"), { m_folder.path() });
    if (!error.isEmpty())
        qWarning("tmpfs at %s not unmounted: %s", qPrintable(m_folder.path()), qPrintable(error));
}

ReadOnlySwitch::ReadOnlySwitch(const QString &folder)
    : m_folder(folder)
{
#ifdef Q_OS_LINUX
    // Binding the folder onto itself makes it a mount point of its own, whose flags can then
    // change without touching the volume below.
    m_failure = runSystemCommand(QStringLiteral("mount"), { QStringLiteral("--bind"), folder, folder });
    m_mounted = m_failure.isEmpty();
    if (!m_mounted)
        m_failure = QStringLiteral("cannot mount a folder onto itself here: ") + m_failure;
#else
    m_failure = QStringLiteral("read-only mounts are made only on Linux");
#endif
}

ReadOnlySwitch::~ReadOnlySwitch()
{
    if (!m_mounted)
        return;
    const QString error = runSystemCommand(QStringLiteral("umount"), { m_folder });
    if (!error.isEmpty())
        qWarning("%s not unmounted: %s", qPrintable(m_folder), qPrintable(error));
}

bool ReadOnlySwitch::setReadOnly(bool readOnly)
{
    if (!m_mounted)
        return false;
    // "bind" in the remount changes only this bind mount's flags, not those of the file system
    // underneath.
    const QString options = readOnly ? QStringLiteral("remount,bind,ro") : QStringLiteral("remount,bind,rw");
    m_failure = runSystemCommand(QStringLiteral("mount"), { QStringLiteral("-o"), options, m_folder });
    return m_failure.isEmpty();
}
