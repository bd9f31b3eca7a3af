#include "app/onemanager.h"

#include <QFileInfo>

OneManager::OneManager(const QString &dataDir)
    : m_folder(dataDir)
    , m_lock(std::make_unique<QLockFile>(dataDir + QLatin1Char('/') + fileName()))
{
    // Never taken over for its age: a manager may run for days. A lock whose process is gone
    // (or is another program now) is stale whatever its age, and QLockFile removes it.
    m_lock->setStaleLockTime(0);
}

OneManager::Outcome OneManager::acquire()
{
    if (m_lock->tryLock(0))
        return Acquired;
    // In a folder that cannot be written, the lock of a manager that is gone cannot be taken
    // over; nor can any manager write there, so none is stopped.
    if (m_lock->error() != QLockFile::LockFailedError || !QFileInfo(m_folder).isWritable())
        return Unavailable;
    return HeldByAnother;
}

void OneManager::release()
{
    m_lock->unlock();
}

QString OneManager::fileName()
{
    return QStringLiteral("qzm.lock");
}

QString OneManager::alreadyRunningText()
{
    return tr("QuorvelZuManager est déjà ouvert.\n"
              "Utilisez la fenêtre déjà ouverte, ou fermez-la avant de relancer QuorvelZuManager.");
}
