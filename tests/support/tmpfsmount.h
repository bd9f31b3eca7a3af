#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs a system command (mount, umount...) to its end; answers its error output, empty on
// success.
QString runSystemCommand(const QString &program, const QStringList &arguments);

// A small size-limited volume for the tests: a tmpfs mounted on a temporary folder and
// unmounted again when the object goes. Mounting needs Linux and the right to mount;
// isMounted() is false otherwise and failure() tells why (for QSKIP).
class TmpfsMount
{
public:
    explicit TmpfsMount(const QString &size = QStringLiteral("4m"));
    ~TmpfsMount();

    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Mounted again with other options (for example "size=..." to make it full); false with
    // the reason in failure() when refused.
    bool remount(const QString &options);
    QString path() const { return m_folder.path(); }
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_failure;
};

// A folder of the tests mounted onto itself, so that it can be made read-only in a way that
// even root respects (a read-only mount); unmounted again when the object goes. Needs Linux
// and the right to mount: isMounted() is false otherwise and failure() tells why.
class ReadOnlySwitch
{
public:
    explicit ReadOnlySwitch(const QString &folder);
    ~ReadOnlySwitch();

    ReadOnlySwitch(const ReadOnlySwitch &) = delete;
    ReadOnlySwitch &operator=(const ReadOnlySwitch &) = delete;

    bool isMounted() const { return m_mounted; }
    QString failure() const { return m_failure; }
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};
