#include "dialogs/UiThreadCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// Tells a waiting worker that its call is over.
class Completion {
public:
    void Signal()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_done.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_bDone; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
};

struct PendingCall {
    QPointer<QObject> receiver;
    std::function<void()> call;
    std::shared_ptr<Completion> completion; // none when nobody waits
};

std::mutex g_queueMutex;
std::deque<PendingCall> g_queue;

// Runs the calls queued so far, in order, on the user-interface thread.
void RunQueuedCalls()
{
    for (;;) {
        PendingCall next;
        {
            const std::lock_guard lock(g_queueMutex);
            if (g_queue.empty())
                return;
            next = std::move(g_queue.front());
            g_queue.pop_front();
        }
        if (next.receiver)
            next.call();
        if (next.completion)
            next.completion->Signal();
    }
}

// Drops the calls that will not run, as the application ends: what they hold goes while Qt is
// still there, and a worker waiting for one of them goes on.
void DropQueuedCalls()
{
    std::deque<PendingCall> dropped;
    {
        const std::lock_guard lock(g_queueMutex);
        dropped.swap(g_queue);
    }
    for (const PendingCall& pending : dropped)
        if (pending.completion)
            pending.completion->Signal();
}

// False when the application has ended: then nobody would run the call, and it is dropped.
bool Enqueue(PendingCall pending)
{
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application)
        return false;
    static std::once_flag dropAtEnd;
    std::call_once(dropAtEnd, [] { qAddPostRoutine(DropQueuedCalls); });
    {
        const std::lock_guard lock(g_queueMutex);
        g_queue.push_back(std::move(pending));
    }
    // Qt's event only wakes the user-interface thread: it carries nothing that thread reads.
    QMetaObject::invokeMethod(
        application, [] { RunQueuedCalls(); }, Qt::QueuedConnection);
    return true;
}

bool OnUiThread()
{
    const QCoreApplication* const application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void RunOnUiThread(QObject* receiver, const std::function<void()>& call)
{
    if (OnUiThread()) {
        call();
        return;
    }
    const auto completion = std::make_shared<Completion>();
    if (Enqueue({receiver, call, completion}))
        completion->Wait();
}

void PostToUiThread(QObject* receiver, std::function<void()> call)
{
    Enqueue({receiver, std::move(call), nullptr});
}
