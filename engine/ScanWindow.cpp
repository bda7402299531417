/*
 * Serves positions from one buffer, refilled from the requested offset when that lies outside the
 * loaded chunk.
 */
#include "engine/ScanWindow.h"

ScanWindow::ScanWindow(SourceReader& reader)
    : m_reader(reader), m_buffer(std::make_unique_for_overwrite<uint8_t[]>(kChunk + kLookahead))
{
}

const uint8_t* ScanWindow::Bytes(uint64_t offset, uint64_t& covered)
{
    if (!m_bLoaded || offset < m_nStart || offset >= m_nStart + kChunk) {
        // A refill overwrites the bytes that earlier returned pointers show.
        m_reader.ReadDirect(offset, m_buffer.get(), kChunk + kLookahead);
        m_nStart = offset;
        m_bLoaded = true;
    }
    covered = m_nStart + kChunk;
    return m_buffer.get() + (offset - m_nStart);
}
