#pragma once

#include <cstddef>

// Counts the bytes this program holds through operator new, and the most it held since the
// last ResetPeak. Linked into a test program of its own: it replaces the global operator new.
namespace AllocationCounter {
size_t Held();
size_t Peak();
void ResetPeak();
} // namespace AllocationCounter
