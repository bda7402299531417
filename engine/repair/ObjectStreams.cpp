#include "repair/ObjectStreams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/FlateByteRestore.h"
#include "core/LineEndRestore.h"
#include "core/ObjectStreamIndex.h"
#include "core/PdfSyntax.h"
#include "core/StreamDecode.h"
#include "core/StreamFilters.h"
#include "repair/PDF_Repair.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
// Limits against hostile input: a stream beyond them is left as it is.
constexpr uint64_t kMaxDecodedPerStream = 64 * kMiB;
constexpr uint64_t kMaxExpansion = 16;
// Small streams may decode this far whatever their ratio: page dictionaries that repeat the
// same resources compress far better than 16 to 1.
constexpr uint64_t kMinDecodedAllowance = 4 * kMiB;
// Flate data is at most a little longer than what it decodes to.
constexpr uint64_t kMaxEncoded = kMaxDecodedPerStream + kMiB;
constexpr uint64_t kMaxContainedPerJob = 1000000;
// The decoded area is held in memory, so the whole job is bounded as well, by the source's
// size: object streams hold dictionaries, which deflate some 4 to 10 to 1, and a file holds much
// beside them, so no real file decodes to 32 times its size. A small file may still decode up
// to the floor; the largest stop at the ceiling.
constexpr uint64_t kMaxDecodedPerSourceByte = 32;
constexpr uint64_t kMinDecodedPerJob = 16 * kMiB;
constexpr uint64_t kMaxDecodedPerJob = 512 * kMiB;
// A stream dictionary is read up to this long.
constexpr uint64_t kMaxDictionary = 4096;
// Stands for "not found" while the record tests run over one stream's objects.
constexpr int32_t kUnset = INT32_MIN;

// The length of stream data up to "endstream", or nothing when the keyword is not in the
// bytes. A line end before the keyword stays: some producers write none, and the data's last
// byte may then be a line feed. zlib ignores what follows its data; unfiltered data gets white
// space at the end of its last object.
std::optional<size_t> DataBeforeEndstream(const std::vector<uint8_t>& data)
{
    const size_t found = FindEndstreamKeyword(data.data(), data.size());
    if (found == data.size())
        return std::nullopt;
    return found;
}

} // namespace

// After the scan: the cross-reference streams give the trailer when the file has no complete
// one (and, when there is none at all, the objects may still name the file's encryption), and
// the objects inside object streams become records of their own, unless the file is encrypted
// and cannot be opened with the empty user password (its object streams are then left as they
// are).
void PDF_Repair::RecoverObjectStreams()
{
    if (m_found.streamMarks.empty()) {
        FindLostEncryption();
        return;
    }
    std::vector<MarkedStream> streams = FindMarkedStreams();
    for (const MarkedStream& stream : streams) {
        if (stream.bXref && stream.dictionary.Reference("Root"))
            m_found.revisionEnds.push_back(
                RevisionEnd{stream.mark.nHeader, stream.dictionary.Raw("Encrypt").has_value()});
    }
    TakeXrefStreamTrailer(streams);
    FindLostEncryption();
    bool encrypted = m_found.bEncrypt || std::any_of(streams.begin(), streams.end(), [](const MarkedStream& stream) {
                         return stream.bXref && stream.dictionary.Raw("Encrypt");
                     });
    if (encrypted)
        OpenEncryption(streams);
    std::vector<RecoveredObjects> recovered(streams.size());
    for (size_t i = 0; i < streams.size() && (!encrypted || m_found.security); ++i) {
        if (streams[i].bXref)
            continue;
        ExpandObjectStream(streams[i], recovered[i]);
        CheckPoint();
    }
    PlaceRecovered(streams, recovered);
}

// The marked objects that are streams of either kind, in file order.
std::vector<MarkedStream> PDF_Repair::FindMarkedStreams()
{
    std::vector<MarkedStream> streams;
    for (size_t i = 0; i < m_found.streamMarks.size(); ++i) {
        CheckPoint();
        MarkedStream stream;
        stream.mark = m_found.streamMarks[i];
        // m_found.objects is newest first: the starts never grow along it, and within one start
        // (objects on one line) the ends fall. The record closed first after the keyword is
        // the last of those that end beyond it.
        size_t from = RecordsNewerThan(stream.mark.nLineStart);
        auto sameLine =
            std::partition_point(m_found.objects.begin() + static_cast<std::ptrdiff_t>(from), m_found.objects.end(),
                                 [&](const ObjectRecord& r) { return r.nStart == stream.mark.nLineStart; });
        auto closed = std::partition_point(m_found.objects.begin() + static_cast<std::ptrdiff_t>(from), sameLine,
                                           [&](const ObjectRecord& r) { return r.nEnd > stream.mark.nKeyword; });
        size_t candidate = static_cast<size_t>(closed - m_found.objects.begin());
        if (candidate > from && m_found.objects[candidate - 1].nNumber == stream.mark.nNumber) {
            stream.nRecord = candidate - 1;
            stream.nLimit = m_found.objects[stream.nRecord].nEnd;
        } else {
            // Never closed: it runs up to the next object that was, or the next marked one.
            size_t newer = RecordsNewerThan(stream.mark.nKeyword);
            stream.nLimit = newer > 0 ? m_found.objects[newer - 1].nStart : m_nSourceLength;
            if (i + 1 < m_found.streamMarks.size()) {
                const StreamMark& next = m_found.streamMarks[i + 1];
                uint64_t nextStart = next.nLineStart > stream.mark.nKeyword ? next.nLineStart : next.nHeader;
                stream.nLimit = std::min(stream.nLimit, nextStart);
            }
        }
        if (ReadMarkedStream(stream))
            streams.push_back(std::move(stream));
    }
    return streams;
}

// How many records of m_found.objects start after `start`: they come first in the list.
size_t PDF_Repair::RecordsNewerThan(uint64_t start) const
{
    auto newer = std::partition_point(m_found.objects.begin(), m_found.objects.end(),
                                      [start](const ObjectRecord& r) { return r.nStart > start; });
    return static_cast<size_t>(newer - m_found.objects.begin());
}

// Reads the dictionary after the object's header; true when it has /Type /ObjStm or
// /Type /XRef and is followed by "stream".
bool PDF_Repair::ReadMarkedStream(MarkedStream& stream)
{
    const uint64_t header = stream.mark.nHeader;
    if (stream.nLimit <= header + kObjHeader.size())
        return false;
    std::vector<uint8_t> bytes(
        kObjHeader.size() + static_cast<size_t>(std::min(kMaxDictionary, stream.nLimit - header - kObjHeader.size())));
    m_source.Read(header, bytes.data(), bytes.size());
    // The header's obj ends where " 0 obj" would, also when its numbers stand apart by other
    // white space or comments.
    std::optional<size_t> body = ObjectBodyStart(bytes.data(), bytes.size(), "obj", kObjHeader.size(), false);
    if (!body)
        return false;
    size_t p = *body;
    size_t end = 0;
    if (!stream.dictionary.Parse(bytes.data() + p, bytes.size() - p, end))
        return false;
    std::optional<std::string> type = stream.dictionary.Name("Type");
    if (type != "ObjStm" && type != "XRef")
        return false;
    stream.bXref = type == "XRef";
    p += end;
    p = PastWhiteSpace(bytes.data(), bytes.size(), p);
    if (bytes.size() - p < 6 || std::memcmp(bytes.data() + p, "stream", 6) != 0)
        return false;
    p += 6;
    // The keyword's line end: CR LF or LF (a lone CR is taken too).
    stream.nDataStart = header + PastLineEnd(bytes.data(), bytes.size(), p);
    return true;
}

// The stream's data as it was written, up to "endstream" (`ended`) or as far as the stream
// runs when that keyword is missing; restored first when it shows a line-end conversion.
// Nothing when the data is too long to be taken.
std::optional<std::vector<uint8_t>> PDF_Repair::ObjectStreamData(const MarkedStream& stream, bool& ended)
{
    const uint64_t available = stream.nLimit - stream.nDataStart;
    std::vector<uint8_t> data(static_cast<size_t>(std::min(available, kMaxEncoded)));
    m_source.ReadDirect(stream.nDataStart, data.data(), data.size());
    std::optional<size_t> end = DataBeforeEndstream(data);
    ended = end.has_value();
    if (!ended && available > data.size())
        return std::nullopt;
    data.resize(end.value_or(data.size()));
    if (ended) {
        const StreamCipher cipher = CipherOfStream(m_found.security ? &*m_found.security : nullptr,
                                                   !m_found.bEncrypt && !m_found.security, stream.mark.nNumber);
        std::optional<std::vector<uint8_t>> restored = RestoreLineEnds(
            stream.dictionary, data.data(), data.size(), stream.dictionary.Integer("Length"), cipher, m_restoreWork);
        if (restored)
            return restored;
    }
    return data;
}

// Decodes one object stream and writes the objects whose bytes are all there into the decoded
// area, each as "<number> 0 obj\n", its bytes, and "endobj\n"; then runs the record tests over
// them. A stream that cannot be decoded, or is beyond the limits, gives nothing.
void PDF_Repair::ExpandObjectStream(const MarkedStream& stream, RecoveredObjects& recovered)
{
    std::optional<uint64_t> count = stream.dictionary.Integer("N");
    std::optional<uint64_t> first = stream.dictionary.Integer("First");
    // The index is believed only as far as its data holds pairs: /N alone decides nothing.
    const uint64_t room = kMaxContainedPerJob - m_found.nContainedObjects;
    if (!count || !first || *count == 0 || room == 0)
        return;

    if (stream.nLimit <= stream.nDataStart)
        return;
    bool ended = false;
    std::optional<std::vector<uint8_t>> data = ObjectStreamData(stream, ended);
    if (!data)
        return;
    size_t encoded = data->size();
    if (m_found.security && !DecryptObjectStream(stream, *data, encoded))
        return;
    const uint64_t allowance = std::min(kMaxDecodedPerStream, std::max(kMaxExpansion * encoded, kMinDecodedAllowance));
    const uint64_t jobRoom = DecodedRoom();
    const size_t maxOut = static_cast<size_t>(std::min(allowance, jobRoom));
    std::vector<uint8_t> decoded;
    DecodeStatus status = DecodeStreamData(stream.dictionary, data->data(), encoded, maxOut, decoded);
    // Clear Flate data that fails may have one damaged byte to set back: its objects are then all there.
    if (status == DecodeStatus::Partial && ended && !m_found.security && !m_found.bEncrypt
        && FlateAlone(stream.dictionary) && RestoreChangedByte(*data, m_byteRestoreWork)) {
        ++m_found.nBytesFoundAgain;
        status = DecodeStreamData(stream.dictionary, data->data(), encoded, maxOut, decoded);
    }
    if (status == DecodeStatus::TooLarge && jobRoom < allowance)
        ++m_found.nStreamsBeyondJobLimit;
    if (status == DecodeStatus::TooLarge || status == DecodeStatus::Unsupported)
        return;
    // Unfiltered data is known to be whole only when its endstream was found.
    bool complete = status == DecodeStatus::Complete && (ended || stream.dictionary.Raw("Filter"));
    std::vector<ContainedSlice> slices =
        SliceObjectStream(decoded.data(), decoded.size(), complete, *count, *first, room);
    if (status == DecodeStatus::Partial) {
        // Corrupt data decodes on into garbage that looks like PDF (copies of earlier bytes)
        // before zlib notices: an object counts only when it reads as one whole object.
        std::erase_if(slices, [&decoded](const ContainedSlice& slice) {
            return !IsOneWholeObject(decoded.data() + slice.nBegin, slice.nEnd - slice.nBegin);
        });
    }
    if (slices.empty())
        return;

    std::string text;
    if (m_source.DecodedEnd() == SourceReader::kDecodedBase)
        text += kDecodedAreaStart;
    const uint64_t base = m_source.DecodedEnd();
    for (const ContainedSlice& slice : slices) {
        uint64_t start = base + text.size();
        text += FormatDecimal(static_cast<uint64_t>(slice.nNumber));
        text += " 0 obj\n";
        std::string_view body(reinterpret_cast<const char*>(decoded.data()) + slice.nBegin, slice.nEnd - slice.nBegin);
        // Standing alone in the output, an encrypted file's object has its strings encrypted
        // with its own key, as readers expect.
        if (m_found.security)
            text += m_found.security->EncryptStrings(slice.nNumber, 0, body);
        else
            text.append(body);
        // "endobj" right after a number or a keyword would run into it.
        uint8_t last = static_cast<uint8_t>(text.back());
        if (!IsPdfWhiteSpace(last) && !IsPdfDelimiter(last))
            text += '\n';
        recovered.objects.push_back(ObjectRecord{slice.nNumber, start, base + text.size()});
        text += "endobj\n";
    }
    if (text.size() > DecodedRoom()) {
        ++m_found.nStreamsBeyondJobLimit;
        recovered.objects.clear();
        return;
    }
    m_source.AppendDecoded(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    m_found.nContainedObjects += slices.size();
    TestDecodedObjects(base, m_source.DecodedEnd(), recovered);
}

// What the decoded area may still take in this job.
uint64_t PDF_Repair::DecodedRoom() const
{
    const uint64_t bound = std::clamp(kMaxDecodedPerSourceByte * m_nSourceLength, kMinDecodedPerJob, kMaxDecodedPerJob);
    const uint64_t held = m_source.DecodedEnd() - SourceReader::kDecodedBase;
    return held < bound ? bound - held : 0;
}

// Runs the record tests over one stream's decoded objects and takes what they find out of the
// job's lists, to be placed where the stream stood.
void PDF_Repair::TestDecodedObjects(uint64_t from, uint64_t to, RecoveredObjects& recovered)
{
    const size_t pagesBefore = m_found.pages.size();
    const size_t kidsBefore = m_found.kids.size();
    const int32_t treeRoot = m_found.nTreeRootObject;
    const int32_t catalog = m_found.nCatalogObject;
    m_found.nTreeRootObject = kUnset;
    m_found.nCatalogObject = kUnset;

    m_scan->ScanDecoded(from, to);

    auto newPages = m_found.pages.begin() + static_cast<std::ptrdiff_t>(pagesBefore);
    recovered.pages.assign(newPages, m_found.pages.end());
    m_found.pages.erase(newPages, m_found.pages.end());
    auto oldKids = m_found.kids.begin() + static_cast<std::ptrdiff_t>(m_found.kids.size() - kidsBefore);
    recovered.kids.assign(m_found.kids.begin(), oldKids);
    m_found.kids.erase(m_found.kids.begin(), oldKids);
    if (m_found.nTreeRootObject != kUnset)
        recovered.treeRoot = m_found.nTreeRootObject;
    if (m_found.nCatalogObject != kUnset)
        recovered.catalog = m_found.nCatalogObject;
    m_found.nTreeRootObject = treeRoot;
    m_found.nCatalogObject = catalog;
}
