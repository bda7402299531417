/*
 * Runs the function kept in Replacement() when one is set, otherwise sleeps for at least ms
 * milliseconds; zero or less does not wait.
 */
#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace {
std::function<void(int)>& Replacement()
{
    static std::function<void(int)> sleep;
    return sleep;
}
} // namespace

void SleepMs(int ms)
{
    if (Replacement()) {
        Replacement()(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleepFunction(std::function<void(int)> sleep)
{
    Replacement() = std::move(sleep);
}
