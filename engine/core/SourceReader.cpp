#include "core/SourceReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/JobAbort.h"

void SourceReader::Begin(uint64_t length)
{
    m_nLength = length;
    // The mapping holds the file as it was opened: one that has another length now is read
    // through pread, which sees what it holds now.
    const SourceMapping& mapping = m_file.Mapping();
    m_pMapped = mapping.Data() != nullptr && mapping.Length() == length ? mapping.Data() : nullptr;
    m_nWindowsUsed = 0;
    m_nChunkSize = static_cast<size_t>(std::clamp<uint64_t>(length, 1, kChunk));
    m_nSlots = static_cast<size_t>(std::clamp<uint64_t>((length + kBlockSize - 1) >> kBlockBits, 1, kSlots));
    if (m_pMapped)
        m_blocks.reset();
    else
        m_blocks = std::make_unique_for_overwrite<uint8_t[]>(m_nSlots * kBlockSize);
    m_chunk.reset();
    ForgetBlocks();
    m_bChunk = false;
    m_decoded.Release();
    m_pDecodedOwner = nullptr;
}

void SourceReader::Finish()
{
    ForgetBlocks();
    m_blocks.reset();
    m_chunk.reset();
    m_bChunk = false;
    m_nLength = 0;
    m_pMapped = nullptr;
    m_nWindowsUsed = 0;
    m_decoded.Release();
    m_pDecodedOwner = nullptr;
}

const uint8_t* SourceReader::Sequential(uint64_t offset, uint64_t& covered)
{
    if (m_pMapped) {
        if (offset >= m_nLength) {
            covered = offset + kBlockSize - kLookahead;
            return kZeroBlock.data();
        }
        // A window read for the first time is mapped in one go, not a fault at a time.
        if (EnterWindow(offset))
            m_file.Mapping().Populate(m_nHotStart, m_nHotStart + kWindowSize);
        // The position at the end is covered too: the zeros past it are mapped.
        covered = std::min(m_nHotStart + kWindowSize, m_nLength + 1);
        return m_pMapped + offset;
    }
    if (!m_bChunk || offset < m_nChunkStart || offset >= m_nChunkStart + m_nChunkSize) {
        if (!m_chunk)
            m_chunk = std::make_unique_for_overwrite<uint8_t[]>(m_nChunkSize + kLookahead);
        m_bChunk = false;
        SetHot(kNoBlock, kZeroBlock.data(), kBlockSize);
        ReadDirect(offset, m_chunk.get(), m_nChunkSize + kLookahead);
        m_nChunkStart = offset;
        m_bChunk = true;
    }
    // The scan's look-backs mostly fall in its chunk.
    SetHot(m_nChunkStart, m_chunk.get(), m_nChunkSize + kLookahead);
    covered = m_nChunkStart + m_nChunkSize;
    return m_chunk.get() + (offset - m_nChunkStart);
}

const std::array<uint8_t, SourceReader::kBlockSize> SourceReader::kZeroBlock{};

void SourceReader::ForgetBlocks()
{
    m_tags.fill(UINT64_MAX);
    m_nFetchedFirst = 0;
    // Adding 1 wraps to 0, so a first request for block 0 counts as going forward; with a last run
    // of 0 it still fetches a single block.
    m_nFetchedLast = UINT64_MAX;
    m_nFetchedRun = 0;
    SetHot(kNoBlock, kZeroBlock.data(), kBlockSize);
}

void SourceReader::SetHot(uint64_t start, const uint8_t* data, uint64_t size)
{
    m_nHotStart = start;
    m_pHot = data;
    m_nHotSize = size;
}

const uint8_t* SourceReader::Block(uint64_t blockIndex)
{
    // A block has just one possible slot: with 4 slots, blocks 5 and 9 both go to slot 1 and
    // displace each other.
    size_t slot = static_cast<size_t>(blockIndex % m_nSlots);
    uint8_t* data = m_blocks.get() + slot * kBlockSize;
    if (m_tags[slot] != blockIndex) {
        // A pass that moves on block by block, forward or (as the copy does) backward, gets
        // the blocks ahead of it in the same read, into the neighbouring slots: twice as many
        // each time it goes on, so that a read that merely spans two blocks fetches little.
        uint64_t first = blockIndex;
        size_t run = 1;
        const uint64_t wanted = std::min<uint64_t>(kReadAhead, 2 * m_nFetchedRun);
        if (blockIndex == m_nFetchedLast + 1) {
            // The run stops at the last slot and at the source's last block, so it is one
            // contiguous read into one contiguous piece of m_blocks.
            const uint64_t blocksLeft = ((m_nLength + kBlockSize - 1) >> kBlockBits) - blockIndex;
            run = static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>({wanted, m_nSlots - slot, blocksLeft})));
        } else if (blockIndex + 1 == m_nFetchedFirst) {
            // Going backward, the run ends at the wanted block and starts no lower than slot 0:
            // block 5 in slot 5 with 4 wanted reads blocks 2 to 5 into slots 2 to 5.
            run = static_cast<size_t>(std::min<uint64_t>({wanted, slot + 1, blockIndex + 1}));
            first = blockIndex + 1 - run;
        }
        const size_t firstSlot = slot - static_cast<size_t>(blockIndex - first);
        // Unset while the slots change: a failing read leaves no stale hot block behind.
        std::fill_n(m_tags.begin() + static_cast<std::ptrdiff_t>(firstSlot), run, UINT64_MAX);
        SetHot(kNoBlock, kZeroBlock.data(), kBlockSize);
        ReadDirect(first << kBlockBits, m_blocks.get() + firstSlot * kBlockSize, run * kBlockSize);
        for (size_t k = 0; k < run; ++k)
            m_tags[firstSlot + k] = first + k;
        m_nFetchedFirst = first;
        m_nFetchedLast = first + run - 1;
        m_nFetchedRun = run;
    }
    SetHot(blockIndex << kBlockBits, data, kBlockSize);
    return data;
}

bool SourceReader::EnterWindow(uint64_t offset)
{
    const uint64_t window = offset >> kWindowBits;
    const uint64_t start = window << kWindowBits;
    SetHot(start, m_pMapped + start, std::min(kWindowSize, m_nLength - start) + kLookahead);
    const auto used = m_windowsUsed.begin() + static_cast<std::ptrdiff_t>(m_nWindowsUsed);
    if (std::find(m_windowsUsed.begin(), used, window) != used)
        return false;
    if (m_nWindowsUsed == kResidentWindows) {
        for (uint64_t given : m_windowsUsed)
            m_file.Mapping().Release(given << kWindowBits, (given + 1) << kWindowBits);
        m_nWindowsUsed = 0;
    }
    m_windowsUsed[m_nWindowsUsed++] = window;
    return true;
}

void SourceReader::ReadMapped(uint64_t offset, uint8_t* out, size_t n)
{
    m_nDirectReadEnd = offset + n;
    while (n > 0 && offset < m_nLength) {
        EnterWindow(offset);
        const uint64_t windowEnd = std::min(m_nHotStart + kWindowSize, m_nLength);
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, windowEnd - offset));
        std::memcpy(out, m_pMapped + offset, piece);
        out += piece;
        offset += piece;
        n -= piece;
    }
    if (n > 0)
        ReadDecoded(offset, out, n);
}

uint8_t SourceReader::AtElsewhere(uint64_t offset)
{
    if (offset >= m_nLength)
        return offset >= kDecodedBase && offset < DecodedEnd() ? *Decoded(offset) : 0;
    if (m_pMapped) {
        EnterWindow(offset);
        return m_pMapped[offset];
    }
    if (InChunk(offset, 1))
        return m_chunk[offset - m_nChunkStart];
    return Block(offset >> kBlockBits)[offset & (kBlockSize - 1)];
}

void SourceReader::Read(uint64_t offset, uint8_t* out, size_t n)
{
    // memcpy must not be given a null pointer, even for no bytes.
    if (n == 0)
        return;
    if (offset - m_nHotStart < m_nHotSize && n <= m_nHotSize - (offset - m_nHotStart)) {
        std::memcpy(out, m_pHot + (offset - m_nHotStart), n);
        return;
    }
    if (m_pMapped) {
        ReadMapped(offset, out, n);
        return;
    }
    if (InChunk(offset, n)) {
        std::memcpy(out, m_chunk.get() + (offset - m_nChunkStart), n);
        return;
    }
    while (n > 0) {
        if (offset >= m_nLength) {
            ReadDecoded(offset, out, n);
            return;
        }
        uint64_t within = offset & (kBlockSize - 1);
        size_t piece = static_cast<size_t>(std::min<uint64_t>(n, kBlockSize - within));
        std::memcpy(out, Block(offset >> kBlockBits) + within, piece);
        out += piece;
        offset += piece;
        n -= piece;
    }
}

bool SourceReader::Matches(uint64_t offset, std::string_view text)
{
    // The texts looked for hold no zero byte, so none can match past the end.
    uint64_t end = EndOfPart(offset);
    if (offset >= end || end - offset < text.size())
        return false;
    if (offset - m_nHotStart < m_nHotSize && text.size() <= m_nHotSize - (offset - m_nHotStart))
        return std::memcmp(m_pHot + (offset - m_nHotStart), text.data(), text.size()) == 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (At(offset + i) != static_cast<uint8_t>(text[i]))
            return false;
    }
    return true;
}

// Finds the first byte with memchr and lets Matches check the whole text, so text must not be
// empty. A match has to begin before `to` but may run past it; `to` itself means none was found.
uint64_t SourceReader::Find(uint64_t from, uint64_t to, std::string_view text)
{
    while (from < to) {
        uint64_t n = 0;
        // Asked for anew on each turn, because Matches may load other blocks over the ones this
        // pointer lies in.
        const uint8_t* span = Span(from, n);
        n = std::min(n, to - from);
        const void* hit = std::memchr(span, static_cast<unsigned char>(text[0]), static_cast<size_t>(n));
        if (hit == nullptr) {
            from += n;
            continue;
        }
        from += static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - span);
        if (Matches(from, text))
            return from;
        // Moves on by one byte only, so "aab" is still found in "aaab" after the first "a" fails.
        ++from;
    }
    return to;
}

const uint8_t* SourceReader::Span(uint64_t offset, uint64_t& n)
{
    if (offset >= m_nLength) {
        if (offset >= kDecodedBase && offset < DecodedEnd()) {
            n = DecodedEnd() - offset;
            return Decoded(offset);
        }
        // Zeros up to the decoded area, or past its end.
        n = offset < kDecodedBase ? std::min(kBlockSize, kDecodedBase - offset) : kBlockSize;
        return kZeroBlock.data();
    }
    if (m_pMapped) {
        EnterWindow(offset);
        n = std::min(m_nHotStart + kWindowSize, m_nLength) - offset;
        return m_pMapped + offset;
    }
    if (InChunk(offset, 1)) {
        n = m_nChunkStart + m_nChunkSize + kLookahead - offset;
        return m_chunk.get() + (offset - m_nChunkStart);
    }
    const uint64_t within = offset & (kBlockSize - 1);
    n = kBlockSize - within;
    return Block(offset >> kBlockBits) + within;
}

void SourceReader::ReadDirect(uint64_t offset, uint8_t* out, size_t n)
{
    if (n == 0)
        return;
    if (offset >= kDecodedBase) {
        ReadDecoded(offset, out, n);
        return;
    }
    if (m_pMapped) {
        ReadMapped(offset, out, n);
        return;
    }
    m_nDirectReadEnd = offset + n;
    size_t got = 0;
    if (offset < m_nLength) {
        size_t wanted = static_cast<size_t>(std::min<uint64_t>(n, m_nLength - offset));
        int64_t read = m_file.ReadAt(offset, out, wanted);
        if (read < 0)
            throw JobAbort{JobAbort::SourceNotRead, errno};
        got = static_cast<size_t>(read);
    }
    // A source that shrank during the job reads as zeros, like the bytes past its end.
    std::memset(out + got, 0, n - got);
}

uint64_t SourceReader::AppendDecoded(const uint8_t* data, size_t n)
{
    uint64_t offset = DecodedEnd();
    m_decoded.Append(data, n);
    return offset;
}

// Bytes below the decoded area and past its end read as zero, like those past the source.
void SourceReader::ReadDecoded(uint64_t offset, uint8_t* out, size_t n) const
{
    size_t got = 0;
    if (offset >= kDecodedBase && offset < DecodedEnd()) {
        got = static_cast<size_t>(std::min<uint64_t>(n, DecodedEnd() - offset));
        std::memcpy(out, Decoded(offset), got);
    }
    std::memset(out + got, 0, n - got);
}
