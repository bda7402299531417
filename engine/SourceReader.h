#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/SourceFile.h"

// Positioned reads of the source at absolute offsets, served from a small block cache so the
// many short look-backs of the scan do not each cost a system call. Every byte at or past the
// end of the source reads as zero; a failing read ends the job (JobAbort).
class SourceReader {
public:
    explicit SourceReader(const SourceFile& file) : m_file(file) {}

    // Starts a job over a source of `length` bytes; Finish releases the cache.
    void Begin(uint64_t length);
    void Finish();
    uint64_t Length() const { return m_nLength; }

    uint8_t At(uint64_t offset);
    void Read(uint64_t offset, uint8_t* out, size_t n);
    bool Matches(uint64_t offset, std::string_view text);
    // Reads straight from the file, for long ranges that would only churn the cache.
    void ReadDirect(uint64_t offset, uint8_t* out, size_t n);

private:
    static constexpr int kBlockBits = 16;
    static constexpr uint64_t kBlockSize = uint64_t{1} << kBlockBits;
    static constexpr size_t kSlots = 64;

    const uint8_t* Block(uint64_t blockIndex);

    const SourceFile& m_file;
    uint64_t m_nLength = 0;
    std::unique_ptr<uint8_t[]> m_data;
    std::array<uint64_t, kSlots> m_tags{};
};
