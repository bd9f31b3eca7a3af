#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Puts a newly started manager in the place of the one it replaces: deletes the previous
// executable, retrying while it is still held (the previous manager may still be quitting),
// copies the running executable under its name, then records the running manager.
// The retries never block the window, and they end after a bounded time.
class ExecutableReplacement : public QObject
{
    Q_OBJECT

public:
    explicit ExecutableReplacement(QObject *parent = nullptr);

    // Deletes previousPath when it exists, then, when source is not empty, copies source
    // onto previousPath; record runs at the end in every case, also when the deletion never
    // succeeded (then nothing is copied). False, with nothing done, while a replacement runs.
    bool start(const QString &previousPath, const QString &source, const std::function<void()> &record);
    bool isRunning() const { return m_running; }

    int retryIntervalMs = 1000;
    // The first attempt and 30 retries: about 30 s before the previous executable is left.
    int maxAttempts = 31;
    // Runs retry once ms milliseconds have passed, letting the window work meanwhile.
    std::function<void(int ms, const std::function<void()> &retry)> waitThen;

signals:
    // replaced: the previous executable is gone (and the copy, if any, was attempted).
    void finished(bool replaced);

private:
    void attempt();
    void finish(bool deleted);

    bool m_running = false;
    int m_attempts = 0;
    QString m_previousPath;
    QString m_source;
    std::function<void()> m_record;
};
