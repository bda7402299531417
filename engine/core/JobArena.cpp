#include "core/JobArena.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = size_t{4} << 20;
// A piece this large is a table of its own, not one of many.
constexpr size_t kLargePiece = size_t{256} << 10;
constexpr uintptr_t kPage = 4096;

// Puts the pages that lie wholly inside [data, data + bytes) in place in one system call: a
// hint, and a table of millions of records then costs no fault per page as it fills.
void PopulatePages(void* data, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

void* JobArena::Allocate(size_t bytes, size_t alignment)
{
    if (bytes >= kLargePiece)
        return AllocateLarge(bytes);
    auto aligned = [alignment](std::byte* at) {
        return reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(at) + alignment - 1) & ~(alignment - 1));
    };
    if (!m_pNext || static_cast<size_t>(m_pEnd - m_pNext) < bytes + alignment)
        NewBlock(bytes + alignment);
    std::byte* piece = aligned(m_pNext);
    m_pNext = piece + bytes;
    return piece;
}

void JobArena::Free(void* piece, size_t bytes) noexcept
{
    // A small piece stays carved until the job ends.
    if (bytes >= kLargePiece)
        ::operator delete(piece);
}

void* JobArena::AllocateLarge(size_t bytes)
{
    void* piece = ::operator new(bytes);
    PopulatePages(piece, bytes);
    return piece;
}

void JobArena::NewBlock(size_t atLeast)
{
    m_nNextBlockBytes = std::clamp(m_nNextBlockBytes * 2, kFirstBlock, kLargestBlock);
    const size_t bytes = std::max(m_nNextBlockBytes, atLeast + sizeof(Block));
    auto* block = static_cast<Block*>(::operator new(bytes));
    PopulatePages(block, bytes);
    block->pPrevious = m_pBlocks;
    m_pBlocks = block;
    m_pNext = reinterpret_cast<std::byte*>(block + 1);
    m_pEnd = reinterpret_cast<std::byte*>(block) + bytes;
}

void JobArena::Release() noexcept
{
    while (m_pBlocks) {
        Block* previous = m_pBlocks->pPrevious;
        ::operator delete(m_pBlocks);
        m_pBlocks = previous;
    }
    m_pNext = nullptr;
    m_pEnd = nullptr;
    m_nNextBlockBytes = 0;
}
