#include <algorithm>
#include <cstring>

#include "engine/BackgroundTask.h"
#include "engine/LargePages.h"
#include "engine/PDF_Repair.h"
#include "engine/StreamMend.h"

namespace {

// The /Parent rewrite works on chunks of this size, as the copy always has: a /Parent cut by
// a chunk boundary stays as it is.
constexpr size_t kChunk = 512;
// The rewrite looks up to six bytes past a chunk's last byte; they read as zeros.
constexpr size_t kChunkSlack = 16;
constexpr size_t kCopyBuffer = size_t{1} << 20;
// Objects this large are copied file to file inside the kernel, sparing two copies of every
// byte through our memory.
constexpr uint64_t kKernelCopyFrom = 64 * 1024;

} // namespace

void PDF_Repair::CopyObjects()
{
    // One entry per copied object at most: reserved at once, the list never holds two copies
    // of itself while it grows.
    m_xref.clear();
    ReserveLarge(m_xref, m_objects.size());
    BeginStep(2);
    const int64_t treeRoot = m_nTreeRootObject;
    const int64_t catalog = TrailerInEffect().nRoot;
    // Sorted, for a binary search per object: no larger than m_pages itself.
    std::vector<int64_t> pageNumbers;
    pageNumbers.reserve(m_pages.size());
    for (const PageRecord& page : m_pages)
        pageNumbers.push_back(page.nNumber);
    std::sort(pageNumbers.begin(), pageNumbers.end());
    // No larger than the largest object needs: a small source costs little memory.
    uint64_t largest = 1;
    for (const ObjectRecord& record : m_objects)
        largest = std::max(largest, record.nEnd > record.nStart ? record.nEnd - record.nStart : 0);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kCopyBuffer, largest)));
    // Encrypted stream data cannot be inflated to be checked.
    StreamMender mender(m_source, m_objects, m_nSourceLength, m_bEndstreamsWhole ? &m_endstreams : nullptr, !m_bEncrypt,
                        m_bLineEndsConverted ? &m_restoreWork : nullptr, [this] { CheckPoint(); });
    StreamMend mend;
    // The order of the pages depends on the scan's findings only: it is worked out on a
    // second thread (with a reader of its own) while the objects are copied.
    IndexObjects();
    BackgroundTask<std::vector<int64_t>> pageOrder([this] { return PageOrder(); }, [this] { m_bStopPageOrder = true; });

    for (const ObjectRecord& record : m_objects) {
        // The source's page-tree root and catalog are replaced by new ones.
        if (record.nNumber == treeRoot || record.nNumber == catalog)
            continue;
        m_xref.push_back(XrefEntry{m_fileDest.Position(), 'n', record.nNumber});
        // A page dictionary is no stream: Mend lets it through to the /Parent rewrite.
        if (mender.Mend(record, mend))
            WriteMendedStream(record, mend, buffer);
        else
            CopyRange(record, std::binary_search(pageNumbers.begin(), pageNumbers.end(), record.nNumber), buffer);
        m_fileDest.Write("endobj\n");
        ++m_nXrefCount;
        ReportPercent(m_fileDest.Position(), 90);
        CheckPoint();
    }
    // Every object is copied: the bar is full while the page tree and the table are written.
    ReportPercent(m_nSourceLength, 0);
    WritePagesObject(pageOrder.Take());
    m_nXrefCount += 2;
}

void PDF_Repair::WriteMendedStream(const ObjectRecord& record, const StreamMend& mend, std::vector<uint8_t>& buffer)
{
    m_fileDest.Write(mend.head);
    if (mend.bRecoded)
        m_fileDest.Write(mend.recoded.data(), mend.recoded.size());
    else
        CopyRange(ObjectRecord{record.nNumber, mend.nDataFrom, mend.nDataTo}, false, buffer);
    m_fileDest.Write("\nendstream\n");
    ++m_nStreamsMended;
}

void PDF_Repair::CopyRange(const ObjectRecord& record, bool bPage, std::vector<uint8_t>& buffer)
{
    uint64_t off = record.nStart;
    if (record.nEnd <= off)
        return;
    if (!bPage) {
        if (record.nEnd - off >= kKernelCopyFrom && off < m_nSourceLength)
            off += m_fileDest.CopyFrom(m_fileSource, off, std::min(record.nEnd, m_nSourceLength) - off);
        // Small objects come from the block cache: a pread each would cost more than the copy.
        const bool small = record.nEnd - off < kKernelCopyFrom;
        while (off < record.nEnd) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), record.nEnd - off));
            if (small)
                m_source.Read(off, buffer.data(), n);
            else
                m_source.ReadDirect(off, buffer.data(), n);
            m_fileDest.Write(buffer.data(), n);
            off += n;
        }
        return;
    }
    uint8_t chunk[kChunk + kChunkSlack];
    for (;;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, record.nEnd - off));
        m_source.Read(off, chunk, n);
        std::memset(chunk + n, 0, sizeof chunk - n);
        WriteWithParentRewrite(chunk, n);
        off += n;
        if (n < kChunk)
            break;
    }
}

// Copies one chunk of a page object, pointing its first whole /Parent reference at the new
// page-tree root: "/Parent 5 0 R" becomes "/Parent <root> 0 R". Everything after that
// reference in the chunk is copied unchanged.
void PDF_Repair::WriteWithParentRewrite(const uint8_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (std::memcmp(b + i, "/Parent", 7) != 0)
            continue;
        m_fileDest.Write(b, i + 7);
        m_fileDest.Write(" ");
        size_t j = i + 8;
        while (j < n && b[j] != ' ')
            ++j;
        m_fileDest.Write(FormatDecimal(m_nPagesObject));
        m_fileDest.Write(" 0 R");
        if (j + 4 < n)
            m_fileDest.Write(b + j + 4, n - (j + 4));
        return;
    }
    m_fileDest.Write(b, n);
}
