#pragma once

#include <QCoreApplication>
#include <QLockFile>
#include <QString>

#include <memory>

// The lock that lets one manager at a time use a data folder: two managers sharing the
// folder and the device would write the same packages and settings. A lock left by a
// manager that ended without releasing it (a crash, a power cut) is taken over.
class OneManager
{
    Q_DECLARE_TR_FUNCTIONS(OneManager)

public:
    enum Outcome { Acquired, HeldByAnother, Unavailable };

    explicit OneManager(const QString &dataDir);
    // Tries once, without waiting. Unavailable when the lock file cannot be written at all
    // (a read-only folder): then the manager runs unguarded, as it did without a lock.
    Outcome acquire();
    // Frees the folder for a successor started now (the manager's own update).
    void release();

    // The lock file's name in the data folder.
    static QString fileName();
    // What a second start tells the owner before it ends.
    static QString alreadyRunningText();

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
