#pragma once

#include <functional>

// Ends this process at once with exit code 0: no destructors, no exit handlers, no window
// teardown. With a hook installed the hook runs instead and the caller goes on with its next step.
void KillOwnProcess();

// Adds a step that KillOwnProcess runs, in the order added, just before the process ends (not
// when a hook is installed): what the run made for itself (its lock, its hand-over folder, an
// output half written) must not outlive it. A step may run while a worker is inside a job.
void AddEndStep(std::function<void()> step);

// Tests install a hook so that KillOwnProcess returns; an empty function restores _exit(0).
void SetKillOwnProcessHook(std::function<void()> hook);
