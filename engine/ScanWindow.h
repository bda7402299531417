#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/SourceReader.h"

// The scan's sequential view of the source: large chunks read in order, each followed by
// enough bytes for the longest keyword test, zeros past the end of the source.
class ScanWindow {
public:
    // Bytes available after any position handed out.
    static constexpr size_t kLookahead = 16;

    explicit ScanWindow(SourceReader& reader);

    // The bytes from `offset` on (at least kLookahead of them); `covered` receives the first
    // offset this view no longer serves, where the caller asks again.
    const uint8_t* Bytes(uint64_t offset, uint64_t& covered);

private:
    static constexpr size_t kChunk = size_t{1} << 20;

    SourceReader& m_reader;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint64_t m_nStart = 0;
    bool m_bLoaded = false;
};
