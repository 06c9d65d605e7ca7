#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds every thread of Qt's global pool while it lives, as long work left
// there would (Qt paints large fills on that pool, so the window would
// freeze): work that needs the global pool does not start meanwhile, and
// work of the program's own pools does.
class HeldGlobalPool
{
public:
    HeldGlobalPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int thread = 0; thread < m_threads; ++thread) {
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_released.acquire();
            });
        }
        m_holding = m_started.tryAcquire(m_threads, 30000);
    }
    ~HeldGlobalPool()
    {
        m_released.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }
    HeldGlobalPool(const HeldGlobalPool&) = delete;
    HeldGlobalPool& operator=(const HeldGlobalPool&) = delete;

    // Every thread of the pool is held.
    bool holding() const
    {
        return m_holding && QThreadPool::globalInstance()->activeThreadCount() >= m_threads;
    }

private:
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_released;
    bool m_holding = false;
};
