#pragma once

#include <cstddef>
#include <cstdint>

// Bytes appended one piece after another in memory mapped for them alone. It grows in place,
// or is moved by the system without a copy, a step at a time: holding n bytes takes n and at
// most one step more, where a buffer that doubles takes up to twice as much, and three times
// while it moves. At least kZerosAfter bytes past the end read as zero.
class DecodedArea {
public:
    static constexpr size_t kZerosAfter = 64;

    DecodedArea() = default;
    ~DecodedArea() { Release(); }
    DecodedArea(const DecodedArea&) = delete;
    DecodedArea& operator=(const DecodedArea&) = delete;

    const uint8_t* Data() const { return m_pData ? m_pData : kNoBytes; }
    size_t Size() const { return m_nSize; }
    // Appends n bytes; std::bad_alloc when the system has no memory for them.
    void Append(const uint8_t* data, size_t n);
    // Gives all of it back to the system; the area is empty again.
    void Release() noexcept;

private:
    static const uint8_t kNoBytes[kZerosAfter];

    uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nMapped = 0;
};
