#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs one piece of long file work (a copy, a digest) on a thread of its own, so that the
// window keeps drawing, and hands its result to the receiver's thread by a queued call. The
// work can be asked to stop; it looks at stopRequested() between its blocks and sleeps only
// through sleepUnlessStopped(). A result that arrives after stop() is dropped: the caller has
// already dealt with the end of the work. Destroying the object stops and waits for the work.
class BackgroundWork
{
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;
    ~BackgroundWork() { stop(); }

    // Starts work on its thread; done(result) runs later on receiver's thread. Work still
    // running from an earlier start is waited for first.
    template<typename Result>
    void start(QObject *receiver, std::function<Result()> work, std::function<void(Result)> done)
    {
        join();
        m_stop = false;
        m_busy = true;
        const unsigned generation = ++m_generation;
        m_thread = std::thread([this, receiver, generation, work = std::move(work), done = std::move(done)] {
            Result result = work();
            // The receiver outlives the thread: stop() joins before it is destroyed.
            QMetaObject::invokeMethod(
                receiver,
                [this, generation, done, result] {
                    if (generation != m_generation)
                        return;
                    join();
                    m_busy = false;
                    done(result);
                },
                Qt::QueuedConnection);
        });
    }

    // True from start() until done() is called or stop() returns (receiver's thread only).
    bool isRunning() const { return m_busy; }
    bool stopRequested() const { return m_stop; }

    // Asks the work to stop, waits for its thread and drops its result.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        join();
        ++m_generation;
        m_busy = false;
    }

    // Sleeps ms milliseconds on the work's thread; false when the work was asked to stop.
    bool sleepUnlessStopped(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    }

private:
    void join()
    {
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<unsigned> m_generation { 0 };
    bool m_busy = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
