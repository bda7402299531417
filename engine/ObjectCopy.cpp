#include <algorithm>
#include <cstring>

#include "engine/BackgroundTask.h"
#include "engine/LargePages.h"
#include "engine/PDF_Repair.h"
#include "engine/PdfDictionary.h"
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

DocumentParts PDF_Repair::CopyObjects()
{
    // One entry per copied object at most: reserved at once, the list never holds two copies
    // of itself while it grows.
    m_xref.clear();
    ReserveLarge(m_xref, m_objects.size());
    BeginStep(2);
    IndexObjects();
    // The last /Kids array may be a name tree's or a form field's: their holders stay.
    const int64_t treeRoot = HoldsOtherKids(m_nTreeRootObject) ? INT64_MIN : m_nTreeRootObject;
    const int64_t catalog = TrailerInEffect().nRoot;
    // Sorted, for a binary search per object: no larger than m_pages itself.
    std::vector<int64_t> pageNumbers;
    pageNumbers.reserve(m_pages.size());
    for (const PageRecord& page : m_pages)
        pageNumbers.push_back(page.nNumber);
    std::sort(pageNumbers.begin(), pageNumbers.end());
    // What the /Kids arrays name may be a page too (a page dictionary the scan's look-back
    // cannot tie to its header): its dictionary tells.
    std::vector<int64_t> kidNumbers;
    kidNumbers.reserve(m_kids.size());
    for (const KidRecord& kid : m_kids)
        kidNumbers.push_back(kid.nNumber);
    std::sort(kidNumbers.begin(), kidNumbers.end());
    kidNumbers.erase(std::unique(kidNumbers.begin(), kidNumbers.end()), kidNumbers.end());
    auto holds = [](const std::vector<int64_t>& numbers, int64_t number) {
        return std::binary_search(numbers.begin(), numbers.end(), number);
    };
    // No larger than the largest object needs: a small source costs little memory.
    uint64_t largest = 1;
    for (const ObjectRecord& record : m_objects)
        largest = std::max(largest, record.nEnd > record.nStart ? record.nEnd - record.nStart : 0);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kCopyBuffer, largest)));
    // Encrypted stream data cannot be inflated to be checked.
    StreamMender mender(m_source, m_objects, m_nSourceLength, m_bEndstreamsWhole ? &m_endstreams : nullptr, !m_bEncrypt,
                        m_bLineEndsConverted ? &m_restoreWork : nullptr, [this] { CheckPoint(); });
    StreamMend mend;
    // The order of the pages and what the new catalog and trailer carry depend on the scan's
    // findings only: they are worked out on a second thread (with a reader of its own) while
    // the objects are copied.
    BackgroundTask<TreeFindings> findings([this] { return FindTreeFindings(); }, [this] { m_bStopPageOrder = true; });

    for (const ObjectRecord& record : m_objects) {
        // The source's page-tree root and catalog are replaced by new ones.
        if (record.nNumber == treeRoot || record.nNumber == catalog)
            continue;
        m_xref.push_back(XrefEntry{m_fileDest.Position(), 'n', record.nNumber});
        // A page dictionary is no stream: Mend lets it through to the /Parent rewrite.
        if (mender.Mend(record, mend))
            WriteMendedStream(record, mend, buffer);
        else if (holds(pageNumbers, record.nNumber) || holds(kidNumbers, record.nNumber))
            CopyPage(record, holds(pageNumbers, record.nNumber), buffer);
        else
            CopyRange(record, false, buffer);
        m_fileDest.Write("endobj\n");
        ++m_nXrefCount;
        ReportPercent(m_fileDest.Position(), 90);
        CheckPoint();
    }
    // Every object is copied: the bar is full while the page tree and the table are written.
    ReportPercent(m_nSourceLength, 0);
    TreeFindings found = findings.Take();
    WritePagesObject(found.order);
    m_nXrefCount += 2;
    return std::move(found.parts);
}

// Whether object `number` reads as a dictionary whose /Kids make it a node of a tree other than
// the page tree: a name or number tree (/Names, /Nums, /Limits) or a form field (/T, /FT).
bool PDF_Repair::HoldsOtherKids(int64_t number)
{
    PdfDictionary dictionary;
    if (!IsSaneNumber(number) || !ReadObjectDictionary(number, dictionary, m_source))
        return false;
    if (std::optional<std::string> type = dictionary.Name("Type"))
        return *type != "Pages";
    for (std::string_view key : {"Names", "Nums", "Limits", "T", "FT"}) {
        if (dictionary.Raw(key))
            return true;
    }
    return false;
}

// A page gets what it inherited from the nodes of the source's page tree, which the new flat
// tree does not have: the entries go right after the "<<" of its dictionary; its /Parent
// names the new root. `found` tells that the scan found it as a page: its /Parent is rewritten
// whatever its dictionary reads like. What a /Kids array names is rewritten only when its
// dictionary is a page's.
void PDF_Repair::CopyPage(const ObjectRecord& record, bool found, std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> bytes;
    PdfDictionary dictionary;
    std::optional<size_t> open;
    std::string inherited;
    const bool page = ReadRecordBytes(record, bytes, m_source) && (open = ParseObjectDictionary(bytes, dictionary))
                      && dictionary.Name("Type") == "Page";
    if (page)
        inherited = InheritedEntries(record.nNumber, dictionary);
    if (inherited.empty()) {
        CopyRange(record, found || page, buffer);
        return;
    }
    std::string out;
    out.reserve(bytes.size() + inherited.size() + 32);
    for (size_t off = 0;; off += kChunk) {
        uint8_t chunk[kChunk + kChunkSlack] = {};
        size_t n = std::min(kChunk, bytes.size() - off);
        std::memcpy(chunk, bytes.data() + off, n);
        AppendWithParentRewrite(chunk, n, out);
        if (n < kChunk)
            break;
    }
    const size_t at = *open + 2;
    // The rewrite only changes what follows a /Parent, which no header line holds.
    if (out.compare(0, at, reinterpret_cast<const char*>(bytes.data()), at) == 0)
        out.insert(at, inherited);
    m_fileDest.Write(out);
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
    std::string out;
    for (;;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, record.nEnd - off));
        m_source.Read(off, chunk, n);
        std::memset(chunk + n, 0, sizeof chunk - n);
        out.clear();
        AppendWithParentRewrite(chunk, n, out);
        m_fileDest.Write(out);
        off += n;
        if (n < kChunk)
            break;
    }
}

// Copies one chunk of a page object, pointing its first whole /Parent reference at the new
// page-tree root: "/Parent 5 0 R" becomes "/Parent <root> 0 R". Everything after that
// reference in the chunk is copied unchanged.
void PDF_Repair::AppendWithParentRewrite(const uint8_t* b, size_t n, std::string& out)
{
    const char* text = reinterpret_cast<const char*>(b);
    for (size_t i = 0; i < n; ++i) {
        if (std::memcmp(b + i, "/Parent", 7) != 0)
            continue;
        out.append(text, i + 7);
        out += ' ';
        size_t j = i + 8;
        while (j < n && b[j] != ' ')
            ++j;
        out += FormatDecimal(m_nPagesObject);
        out += " 0 R";
        if (j + 4 < n)
            out.append(text + j + 4, n - (j + 4));
        return;
    }
    out.append(text, n);
}
