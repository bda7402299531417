#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

// Memory for what a job allocates by the million and keeps to its end: the scan's records and
// the index over them. Small pieces are carved one after another from blocks that grow with the
// job and go back all at once with Release; their pages are put in place a block at a time, not
// a fault at a time. A large piece (a table of its own) gets its pages the same way but goes back
// to the system as soon as it is freed. Used by one thread at a time.
class JobArena {
public:
    JobArena() = default;
    JobArena(const JobArena&) = delete;
    JobArena& operator=(const JobArena&) = delete;
    ~JobArena() { Release(); }

    // alignment: a power of two up to alignof(std::max_align_t). std::bad_alloc when the system
    // has no memory.
    void* Allocate(size_t bytes, size_t alignment);
    void Free(void* piece, size_t bytes) noexcept;
    // Every small piece goes back; what still holds one must not use it any more.
    void Release() noexcept;

private:
    struct Block {
        Block* pPrevious;
    };

    void* AllocateLarge(size_t bytes);
    void NewBlock(size_t atLeast);

    Block* m_pBlocks = nullptr;
    std::byte* m_pNext = nullptr;
    std::byte* m_pEnd = nullptr;
    size_t m_nNextBlockBytes = 0;
};

// A container's allocator over a job's arena; without one (default-constructed), over the heap.
// Containers that are moved or assigned take the other's arena along.
template <typename T> class JobAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    JobAllocator() = default;
    explicit JobAllocator(JobArena* arena) : m_pArena(arena) {}
    template <typename U> JobAllocator(const JobAllocator<U>& other) : m_pArena(other.Arena()) {}

    T* allocate(size_t n)
    {
        if (!m_pArena)
            return std::allocator<T>{}.allocate(n);
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(m_pArena->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (!m_pArena)
            std::allocator<T>{}.deallocate(p, n);
        else
            m_pArena->Free(p, n * sizeof(T));
    }
    JobArena* Arena() const { return m_pArena; }
    template <typename U> bool operator==(const JobAllocator<U>& other) const { return m_pArena == other.Arena(); }

private:
    JobArena* m_pArena = nullptr;
};
