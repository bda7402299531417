#pragma once

// Hands a worker thread's calls to the user-interface thread. The call and its end pass through a
// mutex and a condition variable of ours rather than through what Qt's event queue carries, so
// ThreadSanitizer, which does not see Qt's own locks, sees them ordered: what the worker wrote
// before the call is visible to the call, and what the call wrote is visible to the worker after.

#include <QObject>

#include <functional>

// Runs `call` on the user-interface thread and returns once it has run; on that thread, runs it
// at once. The call does not run when `receiver` is gone by the time its turn comes, nor once
// the application has ended.
void RunOnUiThread(QObject* receiver, const std::function<void()>& call);

// Queues `call` for the user-interface thread and returns at once; it does not run when
// `receiver` is gone by the time its turn comes, nor once the application has ended.
void PostToUiThread(QObject* receiver, std::function<void()> call);
