#pragma once

#include <cstdint>
#include <functional>

// The one clock of the engine: milliseconds from an arbitrary start, never going back. What
// depends on elapsed time reads it here, so that tests can replace it.
int64_t JobClockMs();

// Replaces the clock for tests; an empty function restores the real one.
void SetJobClock(std::function<int64_t()> clock);
