#include "core/DecodedArea.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// Each step maps this much more: few system calls, little memory held beyond the bytes. Pages
// mapped but not yet written hold no memory at all.
constexpr size_t kStep = size_t{1} << 20;

} // namespace

const uint8_t DecodedArea::kNoBytes[kZerosAfter] = {};

void DecodedArea::Append(const uint8_t* data, size_t n)
{
    if (n == 0)
        return;
    if (n > SIZE_MAX - kStep - kZerosAfter - m_nSize)
        throw std::bad_alloc();
    const size_t needed = m_nSize + n + kZerosAfter;
    if (needed > m_nMapped) {
        const size_t mapped = (needed + kStep - 1) / kStep * kStep;
        void* grown = m_pData ? ::mremap(m_pData, m_nMapped, mapped, MREMAP_MAYMOVE)
                              : ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        m_pData = static_cast<uint8_t*>(grown);
        m_nMapped = mapped;
    }
    // Fresh pages read as zero, and nothing past the end was ever written.
    std::memcpy(m_pData + m_nSize, data, n);
    m_nSize += n;
}

void DecodedArea::Release() noexcept
{
    if (m_pData)
        ::munmap(m_pData, m_nMapped);
    m_pData = nullptr;
    m_nSize = 0;
    m_nMapped = 0;
}
