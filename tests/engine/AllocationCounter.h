#pragma once

#include <cstddef>

// Counts the bytes this program holds through operator new, and the most it held since the
// last ResetPeak. Linked into a test program of its own: it replaces the global operator new.
namespace AllocationCounter {
size_t Held();
size_t Peak();
void ResetPeak();
// Allocations through operator new so far.
size_t Allocations();
// The allocation with this count (Allocations() + 1 is the next one) fails as memory running
// out does; 0 fails none.
void FailAllocation(size_t count);
} // namespace AllocationCounter
