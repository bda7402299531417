#include "repair/StreamMend.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>

#include "core/FlateRecode.h"
#include "core/PdfSyntax.h"
#include "core/StreamFilters.h"
#include "repair/ContentMend.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
// A stream's dictionary is looked for this far into its object.
constexpr size_t kMaxHead = 16 * 1024;
// What is read of an object first: enough for nearly every stream's head.
constexpr size_t kFirstHead = 1024;
// A header split over lines or by comments is looked for this far into an object.
constexpr size_t kMaxSplitHeader = 1024;
// An indirect /Length is an object this short.
constexpr size_t kMaxLengthObject = 64;
constexpr std::string_view kStream = "stream";
// Blanks allowed between the data that /Length counts and "endstream".
constexpr size_t kMaxBlanksBeforeEndstream = 4;
constexpr size_t kSearchPiece = 64 * 1024;
// What is read of a stream's data first for a bare LF: nearly every stream that was not
// converted holds one this early.
constexpr size_t kFirstData = 4096;
// The scan's list holds every "endstream" from here on (its first positions are tested apart).
constexpr uint64_t kEndstreamsListedFrom = 16;
// Inflating checks a stream up to this many times its size (at least kMinInflateAllowance),
// and a whole job up to this many times the source plus kJobInflateAllowance. Beyond, a
// stream counts as sound: it is copied as it is.
constexpr uint64_t kInflateExpansion = 32;
constexpr uint64_t kMinInflateAllowance = 4 * kMiB;
constexpr uint64_t kJobInflateAllowance = 64 * kMiB;
// Data compressed again is held in memory until its length is written.
constexpr size_t kMaxRecoded = 32 * kMiB;

bool HoldsAt(const std::vector<uint8_t>& bytes, size_t p, std::string_view text)
{
    return bytes.size() - p >= text.size() && std::memcmp(bytes.data() + p, text.data(), text.size()) == 0;
}

// Where text first occurs in bytes from `from` on, or bytes.size(). Asked once per copied
// object: a searcher with tables of its own would cost more to set up than the search.
size_t Find(const std::vector<uint8_t>& bytes, std::string_view text, size_t from = 0)
{
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t found = all.find(text, from);
    return found == std::string_view::npos ? bytes.size() : found;
}

// Where the body of a recorded object begins in its first bytes b: past its header " 0 obj",
// or, for a header whose numbers stand apart by other white space or comments (the record then
// begins at its number), past its first obj.
std::optional<size_t> RecordBodyStart(const std::vector<uint8_t>& b)
{
    if (std::optional<size_t> body = ObjectBodyStart(b.data(), b.size(), kObjHeader, b.size(), false))
        return body;
    return ObjectBodyStart(b.data(), b.size(), "obj", kMaxSplitHeader, false);
}

} // namespace

StreamMender::StreamMender(SourceReader& source, const ObjectRecords& objects, uint64_t sourceLength,
                           const std::vector<uint64_t>* endstreams, bool bDecodeFlate, RestoreWork* restoreWork,
                           CheckPointFunction checkPoint, const StandardSecurity* security,
                           ByteRestoreWork* byteRestoreWork)
    : m_source(source), m_objects(objects), m_nSourceLength(sourceLength), m_bDecodeFlate(bDecodeFlate),
      m_pEndstreams(endstreams), m_restoreWork(restoreWork), m_security(security), m_checkPoint(std::move(checkPoint)),
      m_nInflateBudget(kInflateExpansion * sourceLength + kJobInflateAllowance), m_byteRestoreWork(byteRestoreWork)
{
}

bool StreamMender::HoldsStream(SourceReader& source, uint64_t start, uint64_t end)
{
    Head head;
    return ReadHead(source, start, end, head);
}

std::optional<uint64_t> StreamMender::DeclaredDataEnd(SourceReader& source, uint64_t start, uint64_t end,
                                                      uint64_t limit)
{
    Head head;
    if (!ReadHead(source, start, end, head))
        return std::nullopt;
    const std::optional<uint64_t> length = head.dictionary.Integer("Length");
    const uint64_t dataStart = start + head.bytes.size();
    if (!length || dataStart > limit || *length > limit - dataStart || !EndstreamAt(source, dataStart + *length, limit))
        return std::nullopt;
    return dataStart + *length;
}

// The object's header, its dictionary, and "stream" ending its line; the bytes up to the data.
bool StreamMender::ReadHead(SourceReader& source, uint64_t start, uint64_t end, Head& head)
{
    if (end <= start)
        return false;
    const size_t whole = static_cast<size_t>(std::min<uint64_t>(kMaxHead, end - start));
    // Most heads are short: their first bytes decide, unless the head may run on past them
    // (a byte past it was not looked at).
    const size_t first = std::min(whole, kFirstHead);
    const bool found = ReadHeadWithin(source, start, first, head);
    if (first == whole || (found && head.bytes.size() < first))
        return found;
    return ReadHeadWithin(source, start, whole, head);
}

bool StreamMender::ReadHeadWithin(SourceReader& source, uint64_t start, size_t size, Head& head)
{
    std::vector<uint8_t>& b = head.bytes;
    b.resize(size);
    source.Read(start, b.data(), b.size());
    std::optional<size_t> body = RecordBodyStart(b);
    // Most objects are no streams: they go no further than this.
    if (!body || Find(b, kStream, *body) == b.size())
        return false;
    size_t p = *body;
    head.nDictStart = p;
    size_t dictionaryLength = 0;
    if (!HoldsAt(b, p, "<<") || !head.dictionary.Parse(b.data() + p, b.size() - p, dictionaryLength))
        return false;
    p += dictionaryLength;
    head.nDictEnd = p;
    p = PastWhiteSpace(b.data(), b.size(), p);
    if (!HoldsAt(b, p, kStream))
        return false;
    p += kStream.size();
    // The keyword's line end: CR LF or LF (a lone CR is taken too).
    const size_t keywordEnd = p;
    p = PastLineEnd(b.data(), b.size(), p);
    if (p == keywordEnd)
        return false;
    b.resize(p);
    return true;
}

bool StreamMender::Mend(const ObjectRecord& record, StreamMend& mend)
{
    // Objects taken out of object streams are never streams.
    if (record.nStart >= m_nSourceLength || !ReadHead(m_source, record.nStart, record.nEnd, m_head))
        return false;
    if (m_restoreWork && RestoreLineEnds(record, mend))
        return true;
    const uint64_t dataStart = record.nStart + m_head.bytes.size();
    // No endobj closed a record that runs to the end of the source: the scan keeps such an
    // object only when it is a stream, cut off there.
    const bool cut = record.nEnd >= m_nSourceLength;
    const uint64_t limit = std::min(record.nEnd, m_nSourceLength);
    const std::optional<uint64_t> declared = DeclaredLength(m_head.dictionary);
    bool ended = true;
    const uint64_t dataEnd = DataEnd(dataStart, limit, declared, ended);
    mend.bRecoded = Recode(m_head.dictionary, dataStart, dataEnd, ended && !cut, mend);
    mend.bRecoded = RewriteContent(m_head.dictionary, dataStart, dataEnd, mend) || mend.bRecoded;
    // A /Length that is missing, or a reference to no recorded object, gives nothing to
    // compare: it is written only when the stream is rewritten anyway.
    const PdfDictionary& dictionary = m_head.dictionary;
    const bool lengthOpen = !dictionary.Raw("Length") || (!declared && dictionary.Reference("Length"));
    const bool lengthWrong = !lengthOpen && declared != dataEnd - dataStart;
    if (ended && !cut && !lengthWrong && !mend.bRecoded)
        return false;
    mend.head = HeadWithLength(m_head, mend.bRecoded ? mend.recoded.size() : dataEnd - dataStart);
    mend.nDataFrom = dataStart;
    mend.nDataTo = dataEnd;
    return true;
}

bool StreamMender::Locate(const ObjectRecord& record, StreamSpan& span)
{
    if (record.nStart >= m_nSourceLength || !ReadHead(m_source, record.nStart, record.nEnd, m_head))
        return false;
    span.dictionary = m_head.dictionary;
    span.nFrom = record.nStart + m_head.bytes.size();
    bool ended = true;
    span.nTo = DataEnd(span.nFrom, std::min(record.nEnd, m_nSourceLength), DeclaredLength(m_head.dictionary), ended);
    return true;
}

// Where the data that begins at dataStart ends, before limit: where its /Length says when
// "endstream" follows there, else before the first "endstream"; `ended` is cleared when there
// is none (the stream was cut off).
uint64_t StreamMender::DataEnd(uint64_t dataStart, uint64_t limit, const std::optional<uint64_t>& declared, bool& ended)
{
    const bool fits = declared && *declared <= limit - dataStart;
    if (fits && EndstreamAt(m_source, dataStart + *declared, limit))
        return dataStart + *declared;
    if (uint64_t found = FindEndstream(dataStart, limit); found < limit)
        return DataEndBefore(dataStart, found);
    // No "endstream": a length that fits is believed, else the data runs to the end.
    ended = false;
    return fits ? dataStart + *declared : EndOfCutData(dataStart, limit);
}

// The stream data of a record whose head m_head holds, from its start up to "endstream", when
// it may have been converted; false when there is no such keyword, no data (nothing to convert),
// data too long to be held, or a bare LF in it that shows that it was not.
bool StreamMender::ReadConvertedData(const ObjectRecord& record, uint64_t& dataStart, std::vector<uint8_t>& data)
{
    dataStart = record.nStart + m_head.bytes.size();
    const uint64_t limit = std::min(record.nEnd, m_nSourceLength);
    if (dataStart > limit)
        return false;
    const uint64_t keyword = FindEndstream(dataStart, std::min(limit, dataStart + kMaxRestoredStream));
    if (keyword >= limit || keyword == dataStart || keyword - dataStart >= kMaxRestoredStream)
        return false;
    data.resize(static_cast<size_t>(std::min<uint64_t>(keyword - dataStart, kFirstData)));
    m_source.Read(dataStart, data.data(), data.size());
    if (HoldsBareLf(data.data(), data.size()))
        return false;
    data.resize(static_cast<size_t>(keyword - dataStart));
    m_source.ReadDirect(dataStart, data.data(), data.size());
    return true;
}

// A stream whose data shows a conversion of its own, written with its original data and true
// /Length when that data can be proved.
bool StreamMender::RestoreLineEnds(const ObjectRecord& record, StreamMend& mend)
{
    uint64_t dataStart = 0;
    if (!ReadConvertedData(record, dataStart, m_converted))
        return false;
    std::optional<std::vector<uint8_t>> restored =
        ::RestoreLineEnds(m_head.dictionary, m_converted.data(), m_converted.size(), DeclaredLength(m_head.dictionary),
                          CipherOfStream(m_security, m_bDecodeFlate, record.nNumber), *m_restoreWork);
    if (!restored || std::equal(restored->begin(), restored->end(), m_converted.begin()))
        return false;
    mend.head = HeadWithLength(m_head, restored->size());
    mend.nDataFrom = dataStart;
    mend.nDataTo = dataStart + m_converted.size();
    mend.bRecoded = true;
    mend.nBytesFound = 0;
    mend.recoded = std::move(*restored);
    return true;
}

// A direct /Length, or an indirect one whose object was recorded; nothing for any other value.
std::optional<uint64_t> StreamMender::DeclaredLength(const PdfDictionary& dictionary)
{
    if (std::optional<uint64_t> direct = dictionary.Integer("Length"))
        return direct;
    if (std::optional<int32_t> number = dictionary.Reference("Length"))
        return IndirectInteger(*number);
    return std::nullopt;
}

// The integer that the newest recorded object of `number` holds, if it holds just that.
std::optional<uint64_t> StreamMender::IndirectInteger(int32_t number)
{
    if (m_byNumber.size() != m_objects.size()) {
        m_byNumber.resize(m_objects.size());
        std::iota(m_byNumber.begin(), m_byNumber.end(), size_t{0});
        std::stable_sort(m_byNumber.begin(), m_byNumber.end(),
                         [this](size_t a, size_t b) { return m_objects[a].nNumber < m_objects[b].nNumber; });
    }
    auto first = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), int64_t{number},
                                  [this](size_t index, int64_t n) { return m_objects[index].nNumber < n; });
    if (first == m_byNumber.end() || m_objects[*first].nNumber != number)
        return std::nullopt;
    const ObjectRecord& record = m_objects[*first];
    if (record.nEnd <= record.nStart || record.nEnd - record.nStart > kMaxLengthObject)
        return std::nullopt;
    std::vector<uint8_t> b(static_cast<size_t>(record.nEnd - record.nStart));
    m_source.Read(record.nStart, b.data(), b.size());
    std::optional<size_t> body = RecordBodyStart(b);
    if (!body)
        return std::nullopt;
    const DecimalRun run = ReadDecimal([&b](uint64_t i) { return b[i]; }, *body, b.size(), {.maxDigits = 18});
    size_t p = static_cast<size_t>(run.end);
    p = PastWhiteSpace(b.data(), b.size(), p);
    if (run.end == *body || p != b.size())
        return std::nullopt;
    return run.value;
}

// True when "endstream" follows `at`, after a few blanks at most, before limit.
bool StreamMender::EndstreamAt(SourceReader& source, uint64_t at, uint64_t limit)
{
    uint8_t b[kMaxBlanksBeforeEndstream + kEndstreamKeyword.size()];
    source.Read(at, b, sizeof b);
    size_t p = 0;
    while (p < kMaxBlanksBeforeEndstream && IsPdfWhiteSpace(b[p]) && b[p] != '\0')
        ++p;
    return limit - at >= p + kEndstreamKeyword.size()
           && std::memcmp(b + p, kEndstreamKeyword.data(), kEndstreamKeyword.size()) == 0;
}

// The first "endstream" in [from, to), read a piece at a time; `to` when there is none.
uint64_t StreamMender::FindEndstream(uint64_t from, uint64_t to)
{
    if (m_pEndstreams && from >= kEndstreamsListedFrom) {
        auto found = std::lower_bound(m_pEndstreams->begin(), m_pEndstreams->end(), from);
        return found != m_pEndstreams->end() && *found + kEndstreamKeyword.size() <= to ? *found : to;
    }
    std::vector<uint8_t> piece;
    for (uint64_t off = from; off < to;) {
        piece.resize(static_cast<size_t>(std::min<uint64_t>(kSearchPiece, to - off)));
        m_source.ReadDirect(off, piece.data(), piece.size());
        size_t found = FindEndstreamKeyword(piece.data(), piece.size());
        if (found < piece.size())
            return off + found;
        if (off + piece.size() >= to)
            break;
        // The next piece starts early enough to hold a keyword cut by this one's end.
        off += piece.size() - (kEndstreamKeyword.size() - 1);
    }
    return to;
}

// Where the data ends before an "endstream" at `keyword`: the line end before it is not data.
uint64_t StreamMender::DataEndBefore(uint64_t dataStart, uint64_t keyword)
{
    return EndBeforeLineEnd([this](uint64_t o) { return m_source.At(o); }, dataStart, keyword);
}

// Where the data of a stream without "endstream" ends: before a line end and the beginning of
// that keyword, when the source was cut in the middle of it.
uint64_t StreamMender::EndOfCutData(uint64_t dataStart, uint64_t to)
{
    uint64_t end = to;
    for (size_t k = kEndstreamKeyword.size() - 1; k > 0; --k) {
        if (to - dataStart >= k && m_source.Matches(to - k, kEndstreamKeyword.substr(0, k))) {
            uint8_t before = to - dataStart > k ? m_source.At(to - k - 1) : 0;
            if (before == '\n' || before == '\r')
                end = to - k;
            break;
        }
    }
    return DataEndBefore(dataStart, end);
}

// For a Flate stream, alone in its /Filter, whose data fails part-way: when the data is whole
// (bWhole: "endstream" closes it) and one byte set back mends it, the data so mended; else the
// bytes that inflate before the fault (before a zeroed run in the data, when the fault follows
// one), up to their last line end, compressed again (a content stream then ends with a whole
// operator; without any line end all of them). False for any other stream and for one nothing
// of which inflates and that holds no zeroed run (its data may still be read by a lenient
// reader).
bool StreamMender::Recode(const PdfDictionary& dictionary, uint64_t from, uint64_t to, bool bWhole, StreamMend& mend)
{
    mend.recoded.clear();
    mend.nBytesFound = 0;
    if (!m_bDecodeFlate || m_nInflateBudget == 0 || !FlateAlone(dictionary))
        return false;
    const uint64_t allowance =
        std::min(m_nInflateBudget, std::max(kInflateExpansion * (to - from), kMinInflateAllowance));
    FlateCheck check = CheckFlate(m_source, from, to, allowance, m_checkPoint);
    m_nInflateBudget -= std::min(m_nInflateBudget, check.nGood);
    if (check.status != DecodeStatus::Partial)
        return false;
    // The inflater may fail anywhere in a zeroed run, or run through it: the run is looked for
    // up to where it stopped and a run's length beyond.
    const uint64_t searched = std::min(to, from + check.nTaken + kZeroedRun);
    const uint64_t zeroed = ZeroedRunIn(m_source, from, searched);
    if (zeroed < searched) {
        // What the zeros and the data after them inflate to is no data of the source: the
        // stream ends with what inflated before them, however little.
        check = CheckFlate(m_source, from, zeroed, allowance, m_checkPoint);
        m_nInflateBudget -= std::min(m_nInflateBudget, check.nGood);
        to = zeroed;
    } else if (bWhole && m_byteRestoreWork && RestoreChangedByte(from, to, mend)) {
        return true;
    } else if (check.nGood == 0) {
        return false;
    }
    const uint64_t good = check.nGoodLines > 0 ? check.nGoodLines : check.nGood;
    m_nInflateBudget -= std::min(m_nInflateBudget, good);
    return RecodeFlate(m_source, from, to, good, kMaxRecoded, mend.recoded, m_checkPoint);
}

// Content whose parse finds broken instructions, rewritten from its sound ones into
// mend.recoded: data without a filter, and Flate data that failed (what was kept of it). Flate
// data that inflates whole is the producer's own: it is read no further.
bool StreamMender::RewriteContent(const PdfDictionary& dictionary, uint64_t from, uint64_t to, StreamMend& mend)
{
    const bool plain = !dictionary.Raw("Filter");
    if (!m_bDecodeFlate || !(plain || mend.bRecoded) || to - from > kMaxRecoded || !MayHoldContent(dictionary))
        return false;
    std::vector<uint8_t>& data = m_content;
    if (mend.bRecoded) {
        if (InflateZlib(mend.recoded.data(), mend.recoded.size(), kMaxRecoded, data) != DecodeStatus::Complete)
            return false;
    } else {
        data.resize(static_cast<size_t>(to - from));
        m_source.ReadDirect(from, data.data(), data.size());
    }
    std::optional<std::string> content = MendContent(data.data(), data.size());
    if (!content)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(content->data());
    if (plain) {
        mend.recoded.assign(bytes, bytes + content->size());
        return true;
    }
    // What was recoded before stays when the rewrite cannot be compressed.
    if (!DeflateBytes(bytes, content->size(), kMaxRecoded, data))
        return false;
    mend.recoded.swap(data);
    return true;
}

// Zlib data [from, to) of the source with one damaged byte set back, into mend.recoded.
bool StreamMender::RestoreChangedByte(uint64_t from, uint64_t to, StreamMend& mend)
{
    if (to - from > kMaxRecoded || m_byteRestoreWork->Spent())
        return false;
    mend.recoded.resize(static_cast<size_t>(to - from));
    m_source.ReadDirect(from, mend.recoded.data(), mend.recoded.size());
    if (!::RestoreChangedByte(mend.recoded, *m_byteRestoreWork)) {
        mend.recoded.clear();
        return false;
    }
    mend.nBytesFound = 1;
    return true;
}

// The head with /Length set to length: its value replaced, or the key added at the end of the
// dictionary when it has none.
std::string StreamMender::HeadWithLength(const Head& head, uint64_t length)
{
    const char* b = reinterpret_cast<const char*>(head.bytes.data());
    std::string text(b, head.nDictStart);
    std::string_view dictionary(b + head.nDictStart, head.nDictEnd - head.nDictStart);
    const std::string value = FormatDecimal(length);
    if (std::optional<std::pair<size_t, size_t>> span = head.dictionary.ValueSpan("Length")) {
        text += dictionary.substr(0, span->first);
        text += value;
        text += dictionary.substr(span->second);
    } else {
        text += dictionary.substr(0, dictionary.size() - 2);
        text += "/Length " + value + ">>";
    }
    text.append(b + head.nDictEnd, head.bytes.size() - head.nDictEnd);
    return text;
}
