/*
 * Replaces the global operator new and delete with versions over malloc and free that keep shared
 * atomic totals. The new forms go through Allocate, which counts, may refuse, and adds the block's
 * size; the delete forms go through Release, which subtracts it.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> g_held{0};
std::atomic<size_t> g_peak{0};
std::atomic<size_t> g_allocations{0};
std::atomic<size_t> g_failAt{0};

void* Allocate(size_t n) noexcept
{
    // A refused request is counted too, so the failure happens once: with 41 so far and g_failAt
    // 42, the next fails and the 43rd goes on.
    if (++g_allocations == g_failAt.load())
        return nullptr;
    // malloc(0) may return null, which would pass for a failure.
    void* p = std::malloc(n ? n : 1);
    if (p) {
        // The usable size can exceed n, but Release can ask for it again without knowing n.
        size_t now = g_held += malloc_usable_size(p);
        size_t peak = g_peak.load();
        // A failed exchange reloads peak, so a higher peak from another thread ends the loop.
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void Release(void* p) noexcept
{
    if (p) {
        g_held -= malloc_usable_size(p);
        std::free(p);
    }
}

void* AllocateOrThrow(size_t n)
{
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace AllocationCounter {

size_t Held()
{
    return g_held.load();
}

size_t Peak()
{
    return g_peak.load();
}

void ResetPeak()
{
    g_peak = g_held.load();
}

size_t Allocations()
{
    return g_allocations.load();
}

void FailAllocation(size_t count)
{
    g_failAt = count;
}

} // namespace AllocationCounter

void* operator new(size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new[](size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}

void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}

void operator delete(void* p) noexcept
{
    Release(p);
}

void operator delete[](void* p) noexcept
{
    Release(p);
}

void operator delete(void* p, size_t) noexcept
{
    Release(p);
}

void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
