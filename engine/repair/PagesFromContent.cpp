#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/PdfDictionary.h"
#include "core/StreamDecode.h"
#include "repair/PDF_Repair.h"
#include "repair/StreamMend.h"

namespace {

// A content stream is read up to this long, raw and decoded: a page's text fits many times, and
// a stream that inflates beyond it (a bomb as much as a drawing) costs the job little memory.
constexpr uint64_t kMaxContentBytes = 2 * 1024 * 1024;
constexpr size_t kMaxDecodedContent = 2 * 1024 * 1024;
constexpr size_t kOrphanCheckStride = 1024;
// Letter, then A4: the smaller first.
constexpr double kLetter[2] = {612, 792};
constexpr double kA4[2] = {595, 842};

// Orphan content streams read as the pages they were: one stream, or several that continue
// one another.
struct RebuiltPage {
    std::vector<int64_t> contents;
    ContentFindings found;
};

// A stream continues the page before it when it opens inside a text object or restores a
// state it did not save, or when that page is still inside a text object or paints nothing.
bool Continues(const RebuiltPage& page, const ContentFindings& next)
{
    return next.bOpensInsideText || next.bRestoresUnsaved || page.found.bEndsInsideText || !page.found.bPaints;
}

void Absorb(RebuiltPage& page, int64_t number, const ContentFindings& next)
{
    page.contents.push_back(number);
    ContentFindings& found = page.found;
    MergeNames(found.names, next.names);
    found.bPaints = found.bPaints || next.bPaints;
    found.bEndsInsideText = next.bEndsInsideText;
    if (next.bExtent) {
        found.maxX = found.bExtent ? std::max(found.maxX, next.maxX) : next.maxX;
        found.maxY = found.bExtent ? std::max(found.maxY, next.maxY) : next.maxY;
        found.bExtent = true;
    }
}

std::string Box(double width, double height)
{
    auto number = [](double value) { return FormatDecimal(static_cast<uint64_t>(std::ceil(value))); };
    return "[0 0 " + number(width) + " " + number(height) + "]";
}

} // namespace

std::vector<int32_t> PDF_Repair::ContentsOf(const PdfDictionary& page)
{
    if (std::optional<int32_t> one = page.Reference("Contents"))
        return {*one};
    return page.References("Contents").value_or(std::vector<int32_t>{});
}

// The decoded data of a stream object, as much as decodes before a fault; false when the
// object is no stream, holds no data or too much, or its data does not decode.
bool PDF_Repair::DecodedStream(const ObjectRecord& record, StreamMender& mender, StreamSpan& span,
                               std::vector<uint8_t>& data)
{
    if (!mender.Locate(record, span) || span.nTo <= span.nFrom || span.nTo - span.nFrom > kMaxContentBytes)
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(span.nTo - span.nFrom));
    m_source.Read(span.nFrom, raw.data(), raw.size());
    const DecodeStatus status = DecodeStreamData(span.dictionary, raw.data(), raw.size(), kMaxDecodedContent, data);
    return status == DecodeStatus::Complete || status == DecodeStatus::Partial;
}

// A page's content streams read as one.
ContentFindings PDF_Repair::ReadPageContent(const PdfDictionary& page, StreamMender& mender)
{
    StreamSpan span;
    std::vector<uint8_t> all;
    std::vector<uint8_t> data;
    for (int32_t number : ContentsOf(page)) {
        auto [first, last] = m_index.RecordsOfNumber(number);
        if (first == last || !DecodedStream(m_found.objects[m_index.recordsByNumber[first].nIndex], mender, span, data))
            continue;
        all.insert(all.end(), data.begin(), data.end());
        all.push_back('\n');
    }
    return ScanContent(all.data(), all.size());
}

// Pages were lost when none was admitted, when a surviving page-tree root counts more, or when
// the end of the source went and with it every root that could count them.
bool PDF_Repair::PagesWereLost(size_t admitted) const
{
    return admitted == 0 || m_out.added.nRootCount > admitted
           || (m_out.added.bTrailerLost && m_out.added.nRootCount == 0);
}

// The newest version of a stream number that nothing surviving names: no admitted page as its
// /Contents, no other object at all.
bool PDF_Repair::IsOrphan(const ObjectRecord& record, size_t index) const
{
    const int64_t number = record.nNumber;
    if (!IsSaneNumber(number) || m_out.added.namedContents.count(number) != 0)
        return false;
    if (static_cast<size_t>(number) < m_out.added.referenced.size()
        && m_out.added.referenced[static_cast<size_t>(number)])
        return false;
    auto [first, last] = m_index.RecordsOfNumber(number);
    return first != last && m_index.recordsByNumber[first].nIndex == index;
}

// The media box of a rebuilt page: the one most admitted pages use, else a surviving node's,
// else the smaller of Letter and A4 that holds what the content places.
std::string PDF_Repair::RebuiltMediaBox(const ContentFindings& found) const
{
    auto most = std::max_element(m_out.added.mediaBoxes.begin(), m_out.added.mediaBoxes.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != m_out.added.mediaBoxes.end())
        return most->first;
    if (!m_out.added.nodeMediaBox.empty())
        return m_out.added.nodeMediaBox;
    for (const double* size : {kLetter, kA4}) {
        if (!found.bExtent || (found.maxX <= size[0] && found.maxY <= size[1]))
            return Box(size[0], size[1]);
    }
    return Box(std::max(found.maxX, kA4[0]), std::max(found.maxY, kA4[1]));
}

// Content streams that no surviving object names become pages when pages were lost: in the
// order they lie in the source, after the admitted pages.
void PDF_Repair::AddPagesFromContent(std::vector<int64_t>& order, StreamMender& mender)
{
    if (!PagesWereLost(order.size()))
        return;
    StreamSpan span;
    std::vector<uint8_t> data;
    std::vector<RebuiltPage> rebuilt;
    for (size_t index = m_found.objects.size(); index-- > 0;) {
        if (index % kOrphanCheckStride == 0)
            CheckPoint();
        const ObjectRecord& record = m_found.objects[index];
        if (!IsOrphan(record, index) || !DecodedStream(record, mender, span, data))
            continue;
        if (NamesOtherThanContent(span.dictionary))
            continue;
        const ContentFindings found = ScanContent(data.data(), data.size());
        if (!found.bContent || found.bGlyphProcedure)
            continue;
        if (rebuilt.empty() || !Continues(rebuilt.back(), found))
            rebuilt.emplace_back();
        Absorb(rebuilt.back(), record.nNumber, found);
    }
    for (const RebuiltPage& page : rebuilt) {
        if (!page.found.bPaints)
            continue;
        const int64_t number = NewObjectNumber();
        if (number == 0)
            break;
        std::string contents;
        for (int64_t content : page.contents)
            contents += (contents.empty() ? "" : " ") + FormatDecimal(static_cast<uint64_t>(content)) + " 0 R";
        if (page.contents.size() > 1)
            contents = "[" + contents + "]";
        m_out.added.pages.emplace_back(number, "<</Type/Page/Parent " + FormatDecimal(m_out.nPagesObject)
                                                   + " 0 R/MediaBox " + RebuiltMediaBox(page.found) + "/Resources "
                                                   + ResourcesText(page.found.names) + "/Contents " + contents + ">>");
        order.push_back(number);
    }
    m_out.nPagesFromContent = m_out.added.pages.size();
}
