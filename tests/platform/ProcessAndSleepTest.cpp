/*
 * Checks that a callback can take the place of ending the process and of pausing, and that without
 * a hook KillOwnProcess ends the process with code 0.
 */
#include "platform/Process.h"
#include "platform/Sleep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(ProcessTest, KillOwnProcessRunsHookAndReturns)
{
    int calls = 0;
    SetKillOwnProcessHook([&] { ++calls; });
    KillOwnProcess();
    // The hook refers to a local variable, so it is removed before the test returns.
    SetKillOwnProcessHook({});
    EXPECT_EQ(calls, 1);
}

TEST(ProcessTest, KillOwnProcessEndsWithCodeZeroWithoutExitHandlers)
{
    // An exit handler that changed the code would show that a normal exit ran.
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(3); });
            KillOwnProcess();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SleepTest, ReplacementReceivesEveryPause)
{
    std::vector<int> pauses;
    SetSleepFunction([&](int ms) { pauses.push_back(ms); });
    SleepMs(2000);
    SleepMs(500);
    SetSleepFunction({});
    EXPECT_EQ(pauses, (std::vector<int>{2000, 500}));
}

} // namespace
