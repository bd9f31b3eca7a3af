#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches the event loop of the thread it lives on (the window's) from a probe thread of its
// own: every period the probe posts a call to that thread and measures how late it runs. A
// call later than the threshold is a stall: the window could neither draw nor take a click.
class StallWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit StallWatchdog(int periodMs = 100, int thresholdMs = 500, QObject *parent = nullptr);
    ~StallWatchdog() override;

    // Called on the watched thread with the length of each stall above the threshold.
    std::function<void(qint64 ms)> onStall;
    // The longest wait of a probe so far, in milliseconds.
    qint64 longestMs() const { return m_longestNs / 1000000; }
    void resetLongest() { m_longestNs = 0; }

private:
    void probe();
    void arrived(qint64 postedNs);

    const int m_periodMs;
    const int m_thresholdMs;
    std::atomic<bool> m_outstanding { false };
    std::atomic<qint64> m_longestNs { 0 };
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// The manager's watchdog: each stall of the window goes to the support log as
// "Window blocked for N ms at phase P step S", the workflow's position when it ended.
StallWatchdog *startWindowWatchdog(QObject *parent);
