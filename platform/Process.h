#pragma once

#include <functional>

// Ends this process at once with exit code 0: no destructors, no exit handlers, no window
// teardown. With a hook installed the hook runs instead and the caller goes on with its next step.
void KillOwnProcess();

// Tests install a hook so that KillOwnProcess returns; an empty function restores _exit(0).
void SetKillOwnProcessHook(std::function<void()> hook);
