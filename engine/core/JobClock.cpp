/*
 * Gives milliseconds from the steady clock, unless a replacement function is set, which then
 * answers each call instead.
 */
#include "core/JobClock.h"

#include <chrono>

namespace {
std::function<int64_t()>& Replacement()
{
    static std::function<int64_t()> clock;
    return clock;
}
} // namespace

int64_t JobClockMs()
{
    if (Replacement())
        return Replacement()();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void SetJobClock(std::function<int64_t()> clock)
{
    Replacement() = std::move(clock);
}
