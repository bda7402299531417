#include <algorithm>
#include <cstring>

#include "core/BackgroundTask.h"
#include "core/LargePages.h"
#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "repair/DictionaryMend.h"
#include "repair/PDF_Repair.h"
#include "repair/StreamMend.h"
#include "repair/pageorder/PageOrderStage.h"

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
// The kernel's copy of a large object goes in pieces of this size, with progress between them.
constexpr uint64_t kKernelCopyPiece = uint64_t{16} << 20;

} // namespace

DocumentParts PDF_Repair::CopyObjects()
{
    // One entry per copied object at most: reserved at once, the list never holds two copies
    // of itself while it grows.
    m_out.xref.clear();
    ReserveLarge(m_out.xref, m_found.objects.size());
    SettleCatalog();
    // A source that may have lost objects is surveyed first: what survives tells what was
    // lost, and which numbers are free for the objects the job writes of its own.
    m_out.added.bActive = !m_found.bEncrypt && PartsMayBeLost();
    if (m_out.added.bActive) {
        SurveySurvivors();
        // A lost font that surviving resources name keeps its number for its stand-in: the new
        // root (and a catalog after it) go above every number named.
        const int64_t named = m_out.added.nHighestReferenced;
        const auto pages = static_cast<int64_t>(m_out.nPagesObject);
        if ((m_out.added.lostFonts.count(pages) != 0 || m_out.added.lostFonts.count(pages + 1) != 0)
            && named + 3 <= kHighestObjectNumber)
            m_out.nPagesObject = static_cast<uint64_t>(named + 2);
    }
    // The last /Kids array may be a name tree's or a form field's: their holders stay.
    const int64_t treeRoot = IsSourcePageTreeNode(m_found.nTreeRootObject) ? m_found.nTreeRootObject : INT64_MIN;
    const int64_t catalog = TrailerInEffect().nRoot;
    const std::vector<int64_t> outOfUse = CatalogsOutOfUse();
    // Sorted, for a binary search per object: no larger than m_found.pages itself.
    std::vector<int64_t> pageNumbers;
    pageNumbers.reserve(m_found.pages.size());
    for (const PageRecord& page : m_found.pages)
        pageNumbers.push_back(page.nNumber);
    std::sort(pageNumbers.begin(), pageNumbers.end());
    // What the /Kids arrays name may be a page too (a page dictionary the scan's look-back
    // cannot tie to its header): its dictionary tells.
    // A bit per number: a million kids cost no more than their highest number's eighth.
    std::vector<bool> named;
    for (const KidRecord& kid : m_found.kids) {
        if (!IsSaneNumber(kid.nNumber))
            continue;
        if (named.size() <= static_cast<size_t>(kid.nNumber))
            named.resize(static_cast<size_t>(kid.nNumber) + 1);
        named[static_cast<size_t>(kid.nNumber)] = true;
    }
    auto kid = [&named](int64_t number) {
        return number >= 0 && static_cast<uint64_t>(number) < named.size() && named[static_cast<size_t>(number)];
    };
    auto scanned = [&pageNumbers](int64_t number) {
        return std::binary_search(pageNumbers.begin(), pageNumbers.end(), number);
    };
    // No larger than the largest object needs: a small source costs little memory.
    uint64_t largest = 1;
    for (const ObjectRecord& record : m_found.objects)
        largest = std::max(largest, record.nEnd > record.nStart ? record.nEnd - record.nStart : 0);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kCopyBuffer, largest)));
    std::vector<uint8_t> pageBytes;
    std::string pageText;
    // The object being copied and where its copy began: the check of a large stream reads its
    // data in order, and the bar follows it through the object.
    const ObjectRecord* copying = nullptr;
    uint64_t copyFrom = 0;
    auto checkPoint = [this, &copying, &copyFrom] {
        if (copying)
            ReportPercent(
                copyFrom + std::clamp(m_source.DirectReadEnd(), copying->nStart, copying->nEnd) - copying->nStart, 90);
        CheckPoint();
    };
    // Encrypted stream data cannot be inflated to be checked.
    StreamMender mender(m_source, m_found.objects, m_nSourceLength,
                        m_found.bEndstreamsWhole ? &m_found.endstreams : nullptr, !m_found.bEncrypt, &m_restoreWork,
                        checkPoint, m_found.security ? &*m_found.security : nullptr, &m_byteRestoreWork);
    StreamMend mend;
    // The order of the pages and what the new catalog and trailer carry depend on the scan's
    // findings only: they are worked out on a second thread (with a reader of its own) while
    // the objects are copied.
    PageOrderStage pageOrder(m_found, m_index, NewCatalogNumber(), m_fileSource, m_source,
                             StopRequests{m_settings.pJobControl, &m_bStopPageOrder});
    BackgroundTask<TreeFindings> findings([&pageOrder] { return pageOrder.Run(); },
                                          [this] { m_bStopPageOrder = true; });

    // Document information that no trailer names is looked for in the objects as they are
    // copied, which reads them anyway: the newest one found is named.
    int64_t foundInfo = InfoNamedByTrailers(m_found, m_index) == 0 ? 0 : -1;
    size_t index = 0;
    for (const ObjectRecord& record : m_found.objects) {
        const size_t at = index++;
        // The source's page-tree root and catalog are replaced by new ones.
        if (record.nNumber == treeRoot || record.nNumber == catalog
            || std::binary_search(outOfUse.begin(), outOfUse.end(), record.nNumber))
            continue;
        m_out.xref.push_back(XrefEntry{m_fileDest.Position(), 'n', record.nNumber});
        copying = &record;
        copyFrom = m_fileDest.Position();
        // A page dictionary is no stream: Mend lets it through to the /Parent rewrite.
        if (mender.Mend(record, mend))
            WriteMendedStream(record, mend, buffer);
        else if (scanned(record.nNumber) || kid(record.nNumber))
            CopyPage(record, scanned(record.nNumber), buffer, pageBytes, pageText, mender);
        else if (CopyMendedDictionary(record, buffer))
            ++m_out.nDictionariesMended;
        else if (foundInfo != 0 || !CopySmallObject(record, buffer))
            CopyRange(record, false, buffer);
        else if (IsDocumentInformationAt(at, buffer.data(), static_cast<size_t>(record.nEnd - record.nStart)))
            foundInfo = record.nNumber;
        m_fileDest.Write("endobj\n");
        ++m_out.nXrefCount;
        ReportPercent(m_fileDest.Position(), 90);
        CheckPoint();
    }
    copying = nullptr;
    // Every object is copied: the bar is full while the page tree and the table are written.
    ReportPercent(m_nSourceLength, 0);
    TreeFindings found = findings.Take();
    m_out.nPagesLostContent = found.nPagesLostContent;
    RecoverLostParts(found.order, mender);
    WritePagesObject(found.order);
    m_out.nXrefCount += 2;
    if (found.parts.nInfo == 0 && foundInfo > 0)
        found.parts.nInfo = foundInfo;
    return std::move(found.parts);
}

// Whether object `number`, a holder of /Kids, is a node of the source's page tree, which the new
// flat tree replaces. A dictionary is one when it says /Type /Pages or, untyped, when it counts
// pages or is reached from the page tree: a catalog's /Pages names it, the first of its kids
// that reads names it as /Parent, or it lists a page the scan found. Any other holder (a name or number tree's node, a
// form field) is copied as it is. One that cannot be read is taken for a node, as the holder of the last /Kids always
// was.
bool PDF_Repair::IsSourcePageTreeNode(int64_t number)
{
    PdfDictionary dictionary;
    if (!IsSaneNumber(number) || !ReadObjectDictionary(m_found, m_index, number, dictionary, m_source))
        return true;
    if (std::optional<std::string> type = dictionary.Name("Type"))
        return *type == "Pages";
    if (IsTreeOrFieldNode(dictionary))
        return false;
    if (dictionary.Raw("Count"))
        return true;
    std::vector<int64_t> catalogs(m_found.catalogs.begin(), m_found.catalogs.end());
    for (const TrailerRecord& trailer : m_found.trailers)
        catalogs.push_back(trailer.nRoot);
    const bool named = std::any_of(catalogs.begin(), catalogs.end(), [&](int64_t catalog) {
        PdfDictionary root;
        return IsSaneNumber(catalog) && ReadObjectDictionary(m_found, m_index, catalog, root, m_source)
               && root.Reference("Pages") == number;
    });
    if (named)
        return true;
    std::vector<int64_t> listed;
    for (const KidRecord& kid : m_found.kids) {
        if (kid.nHolder == number)
            listed.push_back(kid.nNumber);
    }
    // A kid that names it as its /Parent ties it to the kids, as no name tree's node is tied.
    for (int64_t kid : listed) {
        PdfDictionary child;
        if (!IsSaneNumber(kid) || !ReadObjectDictionary(m_found, m_index, kid, child, m_source))
            continue;
        if (child.Reference("Parent") == number)
            return true;
        break;
    }
    std::sort(listed.begin(), listed.end());
    return std::any_of(m_found.pages.begin(), m_found.pages.end(), [&listed](const PageRecord& page) {
        return std::binary_search(listed.begin(), listed.end(), page.nNumber);
    });
}

// A page gets what it inherited from the nodes of the source's page tree, which the new flat
// tree does not have: the entries go right after the "<<" of its dictionary; its /Parent
// names the new root. `found` tells that the scan found it as a page: its /Parent is rewritten
// whatever its dictionary reads like. What a /Kids array names is rewritten only when its
// dictionary is a page's. `bytes` and `out` are the caller's, kept from page to page; `mender`
// reads the page's content when its resources must be built again.
void PDF_Repair::CopyPage(const ObjectRecord& record, bool found, std::vector<uint8_t>& buffer,
                          std::vector<uint8_t>& bytes, std::string& out, StreamMender& mender)
{
    if (!ReadRecordBytes(record, bytes, m_source)) {
        CopyRange(record, found, buffer);
        return;
    }
    if (std::optional<std::string> mended = MendedDictionaryObject(bytes.data(), bytes.size())) {
        bytes.assign(mended->begin(), mended->end());
        ++m_out.nDictionariesMended;
    }
    bool page = found;
    std::string inherited;
    size_t at = 0;
    if (!found || !NothingToInherit(bytes)) {
        PdfDictionary dictionary;
        std::optional<size_t> open = ParseObjectDictionary(bytes, dictionary);
        const bool typed = open && dictionary.Name("Type") == "Page";
        page = found || typed;
        if (typed) {
            inherited = InheritedEntries(record.nNumber, dictionary);
            // The page tree that gave it resources may be lost: its content tells what it needs.
            if (!dictionary.Raw("Resources") && !inherited.starts_with("/Resources"))
                inherited.insert(0, ResourcesForBarePage(dictionary, mender));
            at = *open + 2;
        }
    }
    if (page)
        EmptyLostContents(bytes);
    out.clear();
    if (!page) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        for (size_t off = 0;; off += kChunk) {
            uint8_t chunk[kChunk + kChunkSlack];
            const size_t n = std::min(kChunk, bytes.size() - off);
            std::memcpy(chunk, bytes.data() + off, n);
            std::memset(chunk + n, 0, sizeof chunk - n);
            AppendWithParentRewrite(chunk, n, out);
            if (n < kChunk)
                break;
        }
    }
    // The rewrite only changes what follows a /Parent, which no header line holds.
    if (!inherited.empty() && out.compare(0, at, reinterpret_cast<const char*>(bytes.data()), at) == 0)
        out.insert(at, inherited);
    m_fileDest.Write(out);
}

// Whether the page whose bytes these are has nothing to inherit, told without reading its
// dictionary: its first /Parent (the one the rewrite takes for its own) names a page-tree node
// that passes nothing down. Most files give their pages everything themselves.
bool PDF_Repair::NothingToInherit(const std::vector<uint8_t>& bytes)
{
    static const std::string_view kKey = "/Parent";
    auto key = std::search(bytes.begin(), bytes.end(), kKey.begin(), kKey.end());
    auto digit = std::find_if(key, bytes.end(), IsDigit);
    if (key == bytes.end() || digit - key > 16)
        return false;
    const auto last = std::find_if(digit, bytes.end(), [](uint8_t c) { return !IsDigit(c); });
    if (last - digit > 7)
        return false;
    const int32_t parent = ParseDecimal(&*digit, static_cast<size_t>(last - digit));
    const InheritedValues* values = NodeValues(parent, 1);
    return values && std::none_of(values->begin(), values->end(), [](const auto& value) { return value.has_value(); });
}

void PDF_Repair::WriteMendedStream(const ObjectRecord& record, const StreamMend& mend, std::vector<uint8_t>& buffer)
{
    m_fileDest.Write(mend.head);
    if (mend.bRecoded)
        m_fileDest.Write(mend.recoded.data(), mend.recoded.size());
    else
        CopyRange(ObjectRecord{record.nNumber, mend.nDataFrom, mend.nDataTo}, false, buffer);
    m_fileDest.Write("\nendstream\n");
    ++m_out.nStreamsMended;
    m_out.nBytesFoundAgain += mend.nBytesFound;
}

// Writes an object small enough to pass through memory whole whose dictionary is broken, mended
// (DictionaryMend.h). False, having written nothing, for any other object.
bool PDF_Repair::CopyMendedDictionary(const ObjectRecord& record, std::vector<uint8_t>& buffer)
{
    if (record.nEnd <= record.nStart || record.nEnd - record.nStart >= kKernelCopyFrom
        || record.nEnd - record.nStart > buffer.size())
        return false;
    const size_t n = static_cast<size_t>(record.nEnd - record.nStart);
    m_source.Read(record.nStart, buffer.data(), n);
    std::optional<std::string> mended = MendedDictionaryObject(buffer.data(), n);
    if (!mended)
        return false;
    m_fileDest.Write(*mended);
    return true;
}

// Copies an object small enough to pass through memory whole, leaving its bytes at the start of
// buffer. False, having copied nothing, for a larger or empty one.
bool PDF_Repair::CopySmallObject(const ObjectRecord& record, std::vector<uint8_t>& buffer)
{
    if (record.nEnd <= record.nStart || record.nEnd - record.nStart >= kKernelCopyFrom
        || record.nEnd - record.nStart > buffer.size())
        return false;
    const size_t n = static_cast<size_t>(record.nEnd - record.nStart);
    m_source.Read(record.nStart, buffer.data(), n);
    m_fileDest.Write(buffer.data(), n);
    return true;
}

void PDF_Repair::CopyRange(const ObjectRecord& record, bool bPage, std::vector<uint8_t>& buffer)
{
    uint64_t off = record.nStart;
    if (record.nEnd <= off)
        return;
    if (!bPage) {
        // A large object goes in pieces, the bar following them.
        if (record.nEnd - off >= kKernelCopyFrom && off < m_nSourceLength) {
            const uint64_t end = std::min(record.nEnd, m_nSourceLength);
            while (off < end) {
                const uint64_t copied = m_fileDest.CopyFrom(m_fileSource, off, std::min(end - off, kKernelCopyPiece));
                off += copied;
                ReportPercent(m_fileDest.Position(), 90);
                CheckPoint();
                if (copied == 0)
                    break;
            }
        }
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
            if (!small) {
                ReportPercent(m_fileDest.Position(), 90);
                CheckPoint();
            }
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
        if (std::memcmp(b + i, "/Parent", 7) != 0 || (i + 7 < n && IsPdfRegular(b[i + 7])))
            continue;
        out.append(text, i + 7);
        out += ' ';
        out += FormatDecimal(m_out.nPagesObject);
        out += " 0 R";
        // The old value, however its tokens are spaced, gives way to the new reference; a value
        // that does not read leaves the bytes after the key as they are.
        const size_t valueFrom = i + 7;
        PdfLexer lexer(b + valueFrom, n - valueFrom);
        size_t begin = 0;
        size_t end = 0;
        const size_t rest = lexer.Value(begin, end) ? valueFrom + end : valueFrom;
        out.append(text + rest, n - rest);
        return;
    }
    out.append(text, n);
}
