#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Hold and end requests for the running repair job. The dialog that runs the job sets them on
// its UI thread; the job looks at them only at its check points, so it is never stopped while
// it holds a lock the UI thread needs.
class JobControl {
public:
    // The job waits at its next check point until the hold is lifted or an end is requested.
    void RequestHold();
    void LiftHold();
    // The job ends at its next check point (also when it is waiting there).
    void RequestEnd();
    // Clears both requests; called before a new job starts.
    void Reset();

    // Called by the job at each check point: waits (without spinning) while a hold is in force,
    // and returns true when the job must end.
    bool CheckPoint();

    // True while a hold is in force; never waits.
    bool HoldRequested() const { return m_bHold.load(std::memory_order_acquire); }
    // True once an end is requested (until the next Reset); never waits.
    bool EndRequested() const { return m_bEnd.load(std::memory_order_acquire); }

    // True while the job is waiting at a check point.
    bool JobIsWaiting() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Read without the lock on the fast path of CheckPoint.
    std::atomic<bool> m_bHold{false};
    std::atomic<bool> m_bEnd{false};
    bool m_bWaiting = false;
};
