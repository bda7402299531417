#pragma once

#include <functional>

// The one sleep of the programs: blocks the calling thread for ms milliseconds (a user-interface
// thread handles no events meanwhile). Every timed pause goes through here so tests can replace it.
void SleepMs(int ms);

// Replaces the sleep for tests; an empty function restores the real one.
void SetSleepFunction(std::function<void(int)> sleep);
