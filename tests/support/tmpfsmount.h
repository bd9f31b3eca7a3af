#pragma once

#include <QString>
#include <QTemporaryDir>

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
    QString path() const { return m_folder.path(); }
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_failure;
};
