#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/DecodedArea.h"
#include "core/SourceFile.h"

// Reads of the source at absolute offsets. A source its file could map is read in place, in
// windows of a MB: the reader hands out the mapping's bytes and gives back the pages of the
// windows it used once it has used two of them, so that it holds no more of a large file than
// a small one. A source cut short during the job then reads as zeros (SourceMapping), and the
// file reports the loss. A source that cannot be mapped is read through pread: the scan in large
// sequential chunks, the many short reads of the other stages from the current chunk or from a
// block cache of a few MB (blocks large enough that a pass over the file costs a system call per
// block, not per read); a failing read ends the job (JobAbort). Every byte at or past the end of
// the source reads as zero.
//
// Objects decoded from the source's object streams are read the same way: they are appended
// to a decoded area in memory that starts at kDecodedBase, far past the end of any file, so
// every stage reads them like source bytes. Past the area's end, bytes read as zero too.
class SourceReader {
public:
    // Bytes available after any position Sequential or Decoded hands out.
    static constexpr size_t kLookahead = 16;
    static constexpr uint64_t kDecodedBase = uint64_t{1} << 62;

    explicit SourceReader(const SourceFile& file) : m_file(file) {}

    // Starts a job over a source of `length` bytes; Finish releases the buffers.
    void Begin(uint64_t length);
    void Finish();
    uint64_t Length() const { return m_nLength; }

    // The bytes from offset on, at least kLookahead of them; `covered` receives the first
    // offset for which the caller must ask again.
    const uint8_t* Sequential(uint64_t offset, uint64_t& covered);

    uint8_t At(uint64_t offset)
    {
        // Most reads fall in the block or chunk read last.
        if (offset - m_nHotStart < m_nHotSize)
            return m_pHot[offset - m_nHotStart];
        return AtElsewhere(offset);
    }
    // n bytes from offset into out. Reading nothing is allowed: out may then be the null data()
    // of an empty buffer.
    void Read(uint64_t offset, uint8_t* out, size_t n);
    bool Matches(uint64_t offset, std::string_view text);
    // The first offset o from `from` up to (not including) `to` where Matches(o, text), or `to`.
    uint64_t Find(uint64_t from, uint64_t to, std::string_view text);
    // Reads straight from the file, for long ranges that would only churn the cache; like Read,
    // reading nothing is allowed.
    void ReadDirect(uint64_t offset, uint8_t* out, size_t n);
    // Where the last direct read from the file ended: how far a long piece of work that reads
    // its range in order has come.
    uint64_t DirectReadEnd() const { return m_nDirectReadEnd; }

    // Appends bytes to the decoded area and returns the offset the first of them got.
    uint64_t AppendDecoded(const uint8_t* data, size_t n);
    // Reads its decoded area from owner's, which must outlive it and get no more bytes while
    // this reader reads (a second reader for another thread; Begin ends the sharing).
    void ShareDecodedOf(const SourceReader& owner) { m_pDecodedOwner = &owner; }
    uint64_t DecodedEnd() const { return kDecodedBase + DecodedOwner().m_decoded.Size(); }
    // The decoded bytes from offset on, with at least kLookahead bytes readable.
    const uint8_t* Decoded(uint64_t offset) const { return DecodedOwner().m_decoded.Data() + (offset - kDecodedBase); }
    // Where the part that holds offset ends: the source or the decoded area.
    uint64_t EndOfPart(uint64_t offset) const { return offset >= kDecodedBase ? DecodedEnd() : m_nLength; }

private:
    // The windows of a mapped source (no larger than the alignment of its mapping), and how many
    // of them keep their pages at once.
    static constexpr int kWindowBits = 20;
    static constexpr uint64_t kWindowSize = uint64_t{1} << kWindowBits;
    static constexpr size_t kResidentWindows = 2;
    static constexpr size_t kChunk = size_t{1} << 20;
    // Small blocks: a read at a far place (a page, a stream's head) costs little to fetch.
    // A pass that moves block by block gets up to kReadAhead of them per system call.
    static constexpr int kBlockBits = 12;
    static constexpr uint64_t kBlockSize = uint64_t{1} << kBlockBits;
    static constexpr size_t kSlots = 1024;
    static constexpr size_t kReadAhead = 16;
    // Without a block read, the hot block is the last kBlockSize offsets, past any source or
    // decoded area: they read as the zeros they are.
    static constexpr uint64_t kNoBlock = UINT64_MAX - kBlockSize + 1;
    static const std::array<uint8_t, kBlockSize> kZeroBlock;

    const SourceReader& DecodedOwner() const { return m_pDecodedOwner ? *m_pDecodedOwner : *this; }
    uint8_t AtElsewhere(uint64_t offset);
    // The bytes from offset on that lie in one buffer; n receives how many (at least one).
    const uint8_t* Span(uint64_t offset, uint64_t& n);
    void SetHot(uint64_t start, const uint8_t* data, uint64_t size);
    const uint8_t* Block(uint64_t blockIndex);
    void ForgetBlocks();
    void ReadDecoded(uint64_t offset, uint8_t* out, size_t n) const;
    // Makes the mapped window that holds offset (below the source's length) the hot one; true
    // when its pages had been given back or never read.
    bool EnterWindow(uint64_t offset);
    void ReadMapped(uint64_t offset, uint8_t* out, size_t n);
    bool InChunk(uint64_t offset, size_t n) const
    {
        return m_bChunk && offset >= m_nChunkStart && offset - m_nChunkStart <= m_nChunkSize + kLookahead - n
               && n <= m_nChunkSize + kLookahead;
    }

    const SourceFile& m_file;
    uint64_t m_nLength = 0;
    uint64_t m_nDirectReadEnd = 0;
    // The source's bytes in place, or null: it is read through pread.
    const uint8_t* m_pMapped = nullptr;
    // The windows whose pages the mapping may hold.
    std::array<uint64_t, kResidentWindows> m_windowsUsed{};
    size_t m_nWindowsUsed = 0;
    std::unique_ptr<uint8_t[]> m_blocks;
    std::array<uint64_t, kSlots> m_tags{};
    // The blocks fetched from the file last: m_nFetchedFirst to m_nFetchedLast.
    uint64_t m_nFetchedFirst = 0;
    uint64_t m_nFetchedLast = UINT64_MAX;
    uint64_t m_nFetchedRun = 0;
    // The block or chunk read last: offsets from m_nHotStart on, m_nHotSize of them, lie in m_pHot.
    uint64_t m_nHotStart = kNoBlock;
    uint64_t m_nHotSize = kBlockSize;
    const uint8_t* m_pHot = kZeroBlock.data();
    // A small source gets buffers of its own size: each job allocates them afresh.
    size_t m_nChunkSize = kChunk;
    size_t m_nSlots = kSlots;
    std::unique_ptr<uint8_t[]> m_chunk;
    uint64_t m_nChunkStart = 0;
    bool m_bChunk = false;
    // The decoded area, followed by kLookahead zero bytes.
    static_assert(kLookahead <= DecodedArea::kZerosAfter);
    DecodedArea m_decoded;
    const SourceReader* m_pDecodedOwner = nullptr;
};
