/*
 * Lets other threads hold, resume or end a job: requests set flags under a mutex, and CheckPoint
 * sleeps on a condition variable until they let it go.
 */
#include "core/JobControl.h"

void JobControl::RequestHold()
{
    std::lock_guard lock(m_mutex);
    m_bHold = true;
}

void JobControl::LiftHold()
{
    {
        std::lock_guard lock(m_mutex);
        m_bHold = false;
    }
    m_changed.notify_all();
}

void JobControl::RequestEnd()
{
    {
        // Set under the mutex, so the change cannot slip between the waiter's test and its sleep
        // and lose the wake-up.
        std::lock_guard lock(m_mutex);
        m_bEnd = true;
    }
    m_changed.notify_all();
}

void JobControl::Reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_bHold = false;
        m_bEnd = false;
    }
    m_changed.notify_all();
}

bool JobControl::CheckPoint()
{
    // Most check points find nothing requested; they must stay cheap.
    if (!m_bHold.load(std::memory_order_acquire) && !m_bEnd.load(std::memory_order_acquire))
        return false;
    std::unique_lock lock(m_mutex);
    m_bWaiting = true;
    // An end request overrides a hold still in force.
    m_changed.wait(lock, [this] { return !m_bHold || m_bEnd; });
    m_bWaiting = false;
    return m_bEnd;
}

bool JobControl::JobIsWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_bWaiting;
}
