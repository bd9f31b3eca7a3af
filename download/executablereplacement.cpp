/*
 * Deletes the previous executable and then copies the source over it. start arms the state,
 * attempt retries the deletion through waitThen until maxAttempts is reached, and finish copies
 * the file and runs record. Only one replacement runs at a time.
 */
#include "download/executablereplacement.h"

#include <QFile>
#include <QTimer>

ExecutableReplacement::ExecutableReplacement(QObject *parent)
    : QObject(parent)
{
    // Because this is the timer's context, a pending retry is dropped if the object is destroyed
    // first.
    waitThen = [this](int ms, const std::function<void()> &retry) { QTimer::singleShot(ms, this, retry); };
}

bool ExecutableReplacement::start(
    const QString &previousPath, const QString &source, const std::function<void()> &record)
{
    if (m_running)
        return false;
    m_running = true;
    m_attempts = 0;
    m_previousPath = previousPath;
    m_source = source;
    m_record = record;
    attempt();
    return true;
}

void ExecutableReplacement::attempt()
{
    ++m_attempts;
    // A file that is already gone counts as deleted, so the copy still happens.
    if (!QFile::exists(m_previousPath) || QFile::remove(m_previousPath)) {
        finish(true);
        return;
    }
    if (m_attempts >= maxAttempts) {
        qDebug("previous qzm not deleted after %d attempts: %s", m_attempts, qPrintable(m_previousPath));
        finish(false);
        return;
    }
    waitThen(retryIntervalMs, [this] { attempt(); });
}

void ExecutableReplacement::finish(bool deleted)
{
    if (deleted && !m_source.isEmpty() && !QFile::copy(m_source, m_previousPath))
        qDebug("qzm not copied to %s", qPrintable(m_previousPath));
    m_running = false;
    // record is moved out and m_running is cleared first, so record or a finished slot may call
    // start again.
    const std::function<void()> record = std::move(m_record);
    m_record = nullptr;
    if (record)
        record();
    emit finished(deleted);
}
