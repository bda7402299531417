/*
 * Ends the process through _exit, or runs the function kept in Hook() when one is set.
 */
#include "platform/Process.h"

#include <unistd.h>

namespace {
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void KillOwnProcess()
{
    if (Hook()) {
        Hook()();
        return;
    }
    _exit(0);
}

void SetKillOwnProcessHook(std::function<void()> hook)
{
    Hook() = std::move(hook);
}
