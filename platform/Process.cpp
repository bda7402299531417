#include "platform/Process.h"

#include <unistd.h>
#include <vector>

namespace {
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}

std::vector<std::function<void()>>& EndSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}
} // namespace

void KillOwnProcess()
{
    if (Hook()) {
        Hook()();
        return;
    }
    for (const std::function<void()>& step : EndSteps())
        step();
    _exit(0);
}

void AddEndStep(std::function<void()> step)
{
    EndSteps().push_back(std::move(step));
}

void SetKillOwnProcessHook(std::function<void()> hook)
{
    Hook() = std::move(hook);
}
