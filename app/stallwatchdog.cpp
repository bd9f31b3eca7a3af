/*
 * A probe thread, started by the constructor, wakes once each period and posts a queued call back
 * to the thread that owns the watchdog. That call measures how late it ran, keeps the longest
 * wait, and passes any wait above the threshold to onStall. The atomic outstanding flag is shared
 * by both threads and keeps one probe in flight. The mutex and condition variable let the
 * destructor wake the probe thread and join it.
 */
#include "app/stallwatchdog.h"

#include "app/appcontext.h"
#include "app/workflow.h"

#include <QMetaObject>

#include <chrono>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

StallWatchdog::StallWatchdog(int periodMs, int thresholdMs, QObject *parent)
    : QObject(parent)
    , m_periodMs(periodMs)
    , m_thresholdMs(thresholdMs)
{
    m_thread = std::thread([this] { probe(); });
}

StallWatchdog::~StallWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StallWatchdog::probe()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for with the predicate returns true only once m_stop is set, so each full period
    // without a stop posts a probe.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_periodMs), [this] { return m_stop; })) {
        // One probe at a time: a stalled thread is measured by the probe already waiting.
        if (m_outstanding.exchange(true))
            continue;
        const qint64 posted = nowNs();
        QMetaObject::invokeMethod(this, [this, posted] { arrived(posted); }, Qt::QueuedConnection);
    }
}

void StallWatchdog::arrived(qint64 postedNs)
{
    const qint64 lateNs = nowNs() - postedNs;
    m_outstanding = false;
    if (lateNs > m_longestNs)
        m_longestNs = lateNs;
    // Integer division truncates, so 500999999 ns gives 500 ms, which is not above a 500 ms
    // threshold.
    const qint64 lateMs = lateNs / 1000000;
    if (lateMs > m_thresholdMs && onStall)
        onStall(lateMs);
}

StallWatchdog *startWindowWatchdog(QObject *parent)
{
    auto *watchdog = new StallWatchdog(100, 500, parent);
    watchdog->onStall = [](qint64 ms) {
        const Workflow *workflow = appContext().workflow;
        qDebug("Window blocked for %lld ms at phase %d step %d", static_cast<long long>(ms), workflow ? workflow->phase : 0,
               workflow ? workflow->step : 0);
    };
    return watchdog;
}
