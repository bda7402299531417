#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "repair/DictionaryMend.h"
#include "repair/RecordReaders.h"
#include "repair/StreamMend.h"
#include "repair/scan/KeywordScan.h"

namespace {

// The scan starts past the first 8 bytes, the header of the source.
constexpr uint64_t kScanStart = 8;
// Progress and check points come at least this often.
constexpr uint64_t kProgressStride = 512;
constexpr uint64_t kEndobjLength = 6;
// An object number is written with at most this many digits.
constexpr uint64_t kMaxHeaderDigits = 10;

// Which keyword tests run at a position.
enum : unsigned {
    kPageTest = 1,    // "/Page"
    kCatalogTest = 2, // "Catalog"
    kObjTest = 4,     // "obj"
    kFileTests = 8,   // "trailer", "endstream", and the marks of stream objects
    kKidsTest = 16,   // "Kids"
    kAllTests = 31,
    // Objects decoded from object streams are tested for pages, the catalog and /Kids only.
    kDecodedTests = kPageTest | kCatalogTest | kKidsTest,
};

// The decoded area is tested in pieces of this size, with a check point after each.
constexpr uint64_t kDecodedPiece = 64 * 1024;
// A page dictionary cut off by the end of the source is read up to this long.
constexpr uint64_t kMaxCutPage = 64 * 1024;

// Whether a keyword may begin with the bytes c, d: they are the first two bytes of "/Page",
// "/ObjStm", "/XRef", "Catalog", "obj", "trailer", "Kids" or "endstream".
// Written without branches, so that the compiler tests many positions at once.
inline uint8_t MayStartKeyword(uint8_t c, uint8_t d)
{
    return static_cast<uint8_t>((c == '/') & ((d == 'P') | (d == 'O') | (d == 'X'))) | ((c == 'C') & (d == 'a'))
           | ((c == 'o') & (d == 'b')) | ((c == 't') & (d == 'r')) | ((c == 'K') & (d == 'i'))
           | ((c == 'e') & (d == 'n'));
}

#if defined(__SSE2__)
// Positions i to i + 15 where a keyword may begin, as the bits of a mask: sixteen positions
// tested at once with the processor's vector compares.
inline unsigned KeywordStartMask(const uint8_t* b)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 1));
    auto is = [](__m128i v, char x) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(x)); };
    auto both = [&](char x, char y) { return _mm_and_si128(is(c, x), is(d, y)); };
    const __m128i slash = _mm_and_si128(is(c, '/'), _mm_or_si128(_mm_or_si128(is(d, 'P'), is(d, 'O')), is(d, 'X')));
    const __m128i others = _mm_or_si128(_mm_or_si128(_mm_or_si128(both('C', 'a'), both('o', 'b')), both('e', 'n')),
                                        _mm_or_si128(both('t', 'r'), both('K', 'i')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(slash, others)));
}
#endif

// The first i below n where a keyword may begin at b[i], or n; b[n] must be readable. Every
// other position fails all the keyword tests, so they are passed over a block at a time.
size_t NextKeywordCandidate(const uint8_t* b, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        if (unsigned mask = KeywordStartMask(b + i))
            return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#else
    constexpr size_t kBlock = 64;
    for (; i + kBlock <= n; i += kBlock) {
        uint8_t may[kBlock];
        for (size_t k = 0; k < kBlock; ++k)
            may[k] = MayStartKeyword(b[i + k], b[i + k + 1]);
        uint64_t words[kBlock / 8];
        std::memcpy(words, may, kBlock);
        for (size_t w = 0; w < kBlock / 8; ++w) {
            if (words[w] == 0)
                continue;
            for (size_t k = w * 8;; ++k) {
                if (may[k])
                    return i + k;
            }
        }
    }
#endif
    for (; i < n; ++i) {
        if (MayStartKeyword(b[i], b[i + 1]))
            return i;
    }
    return n;
}

bool Holds(const uint8_t* b, const char* text)
{
    return std::memcmp(b, text, std::strlen(text)) == 0;
}

} // namespace

KeywordScan::KeywordScan(JobContext& job, ScanFindings& found)
    : m_job(job), m_source(job.Source()), m_found(found), m_nSourceLength(m_source.Length())
{
}

// Step 1. The source is tested as one window from offset 8 to its end: keywords that lie
// across any read boundary are still seen. The window's boundary tests can then fire only on
// its first bytes.
void KeywordScan::Run()
{
    m_found.objects.clear();
    m_found.endstreams.clear();
    m_found.bEndstreamsWhole = false;
    m_found.pages.clear();
    m_found.kids.clear();
    m_found.trailers.clear();
    m_found.trailerKeywords.clear();
    m_found.bUnreadHeaderSeen = false;
    if (m_nSourceLength <= kScanStart)
        return;

    const uint64_t last = m_nSourceLength - kScanStart; // the final position, at the end
    uint64_t pos = 0;
    if (!RunFirstPositionTests(pos))
        return;
    ++pos;
    uint64_t nextReport = kProgressStride;
    while (pos <= last) {
        while (nextReport < last && pos >= nextReport) {
            ReportPercent(kScanStart + nextReport, 96);
            CheckPoint();
            nextReport += kProgressStride;
        }
        uint64_t covered = 0;
        const uint8_t* b = m_source.Sequential(kScanStart + pos, covered);
        uint64_t runEnd = std::min(last + 1, covered - kScanStart);
        if (nextReport < last)
            runEnd = std::min(runEnd, nextReport);
        while (pos < runEnd) {
            size_t skip = NextKeywordCandidate(b, static_cast<size_t>(runEnd - pos));
            pos += skip;
            b += skip;
            if (pos == runEnd)
                break;
            if (!RunKeywordTests(kScanStart + pos, b, kAllTests))
                return;
            ++pos;
            ++b;
        }
    }
    // Every position was tested: the list of "endstream" keywords is whole.
    m_found.bEndstreamsWhole = true;
    // An object that no endobj closed before the end is lost, unless it is a stream or a page cut
    // off there: the copy closes it around its surviving bytes (a page keeps the entries that
    // survived whole, and with its content it keeps its place, size and resources).
    const bool cutPage = m_bInObject && !m_found.pages.empty() && m_found.pages.back().nNumber == m_nCurrentNumber
                         && CutPageKeepsContents(m_nCurrentStart);
    if (m_bInObject && (cutPage || StreamMender::HoldsStream(m_source, m_nCurrentStart, m_nSourceLength))) {
        m_found.objects.push_front(ObjectRecord{m_nCurrentNumber, m_nCurrentStart, m_nSourceLength});
        m_bInObject = false;
    }
    ReportPercent(m_nSourceLength, 96);
    CheckPoint();
}

// Whether the page whose bytes the end of the source cut off from `start` on kept its /Contents
// whole: without it the page would come back blank, while its content, when it survived, comes
// back as a page of its own.
bool KeywordScan::CutPageKeepsContents(uint64_t start)
{
    if (m_nSourceLength - start > kMaxCutPage)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(m_nSourceLength - start));
    m_source.Read(start, bytes.data(), bytes.size());
    std::optional<std::string> mended = MendedDictionaryObject(bytes.data(), bytes.size());
    if (!mended)
        return false;
    bytes.assign(mended->begin(), mended->end());
    PdfDictionary page;
    return ParseObjectDictionary(bytes, page) && page.Raw("Contents");
}

// The first position runs the three boundary tests between the keyword tests. They look at
// the window's opening bytes only, so they are decided here and never fire later.
bool KeywordScan::RunFirstPositionTests(uint64_t& pos)
{
    const uint64_t W = kScanStart;
    auto b = [this](uint64_t i) { return m_source.At(W + i); };
    uint8_t bytes[SourceReader::kLookahead];
    auto bytesAt = [&](uint64_t i) {
        m_source.Read(W + i, bytes, sizeof bytes);
        return bytes;
    };

    // A "/Page" whose e opens the window.
    if (b(0) == 'e' || b(1) == 'e' || b(2) == 'e' || b(3) == 'e') {
        uint64_t p = 0;
        for (uint64_t k = 0; k < 4; ++k) {
            if (b(k) == 'e') {
                p = W + k;
                pos += k;
            }
        }
        if (m_source.At(p + 1) != 's' && m_source.Matches(p - 4, "/Page"))
            TypeLookBack(p - 4);
    }
    RunKeywordTests(W + pos, bytesAt(pos), kPageTest);

    // A "Catalog" whose g opens the window.
    if (b(0) == 'g' || b(1) == 'g' || b(2) == 'g' || b(3) == 'g' || b(4) == 'g' || b(5) == 'g') {
        uint64_t first = (b(0) == 'g' || b(1) == 'g' || b(2) == 'g') ? 0 : 3;
        for (uint64_t k = first; k < first + 3; ++k) {
            if (b(pos + k) == 'g') {
                uint64_t p = W + k;
                pos += k;
                if (m_source.Matches(p - 6, "Catalog"))
                    RecordCatalog(p - 6);
                break;
            }
        }
    }
    RunKeywordTests(W + pos, bytesAt(pos), kCatalogTest);

    // An "obj" whose j opens the window.
    if (b(0) == 'j' || b(1) == 'j' || b(2) == 'j') {
        for (uint64_t k = 0; k < 3; ++k) {
            if (b(pos + k) == 'j') {
                uint64_t p = W + k;
                pos += k;
                if (m_source.Matches(p - 2, "ob"))
                    ObjectKeyword(p - 5);
                break;
            }
        }
    }
    return RunKeywordTests(W + pos, bytesAt(pos), kObjTest | kFileTests | kKidsTest);
}

// The keyword tests chosen by `tests` at offset `at`; b holds the bytes from there on. False when the /Kids
// look-back reached the start of the file, which ends the scan.
bool KeywordScan::RunKeywordTests(uint64_t at, const uint8_t* b, unsigned tests)
{
    // The keywords' first bytes tell them apart: at most one test can pass here.
    switch (b[0]) {
    case '/':
        if ((tests & kPageTest) && Holds(b, "/Page") && b[5] != 's')
            TypeLookBack(at);
        else if ((tests & kFileTests) && (Holds(b, "/ObjStm") || Holds(b, "/XRef")))
            NoteStreamKeyword(at);
        break;
    case 'C':
        if ((tests & kCatalogTest) && Holds(b, "Catalog"))
            RecordCatalog(at);
        break;
    case 'o':
        if ((tests & kObjTest) && Holds(b, "obj"))
            ObjectKeyword(at - 3);
        break;
    case 't':
        if ((tests & kFileTests) && Holds(b, "trailer")) {
            m_found.trailerKeywords.push_back(at);
            ParseTrailer(at);
        }
        break;
    case 'K':
        if ((tests & kKidsTest) && Holds(b, "Kids") && ParseKids(at))
            return false;
        break;
    case 'e':
        // Where each stream's data may end, for the copy: it then need not read the data.
        if ((tests & kFileTests) && Holds(b, "endstream"))
            m_found.endstreams.push_back(at);
        break;
    default:
        break;
    }
    return true;
}

// The scan met "/ObjStm" or "/XRef" at `at`. Only the first such keyword of an object counts,
// so an object full of them costs no more than one.
void KeywordScan::NoteStreamKeyword(uint64_t at)
{
    if (!m_bInObject || (!m_found.streamMarks.empty() && m_found.streamMarks.back().nHeader == m_nCurrentHeader))
        return;
    m_found.streamMarks.push_back(StreamMark{at, m_nCurrentHeader, m_nCurrentStart, m_nCurrentNumber,
                                             m_found.pages.size(), m_found.kids.size(), m_found.nTreeRootObject,
                                             m_found.nCatalogObject});
}

// The record tests over objects decoded from an object stream, [from, to) of the decoded
// area, as over the file.
void KeywordScan::ScanDecoded(uint64_t from, uint64_t to)
{
    for (uint64_t at = from; at < to;) {
        const uint64_t pieceEnd = std::min(to, at + kDecodedPiece);
        while (at < pieceEnd) {
            at += NextKeywordCandidate(m_source.Decoded(at), static_cast<size_t>(pieceEnd - at));
            if (at == pieceEnd)
                break;
            RunKeywordTests(at, m_source.Decoded(at), kDecodedTests);
            ++at;
        }
        CheckPoint();
    }
}

// q is the "/" of a "/Page". A page is the dictionary whose /Type is the name /Page
// itself (not /PageMode, /PageLabels, ...), however much it holds before that key.
void KeywordScan::TypeLookBack(uint64_t q)
{
    if (IsPdfRegular(m_source.At(q + 5)))
        return;
    auto byteAt = [this](uint64_t o) { return m_source.At(o); };
    const uint64_t key = PastBlanksBackward(byteAt, q, PartStart(q));
    if (key < 5 || !m_source.Matches(key - 5, "/Type"))
        return;
    RecordPage(key - 5);
}

// r lies three bytes before an "obj". " 0 " opens an object of generation 0, "end"
// closes the open one; otherwise the header's numbers may stand apart from the keyword and
// each other by any white space or comments.
void KeywordScan::ObjectKeyword(uint64_t r)
{
    uint8_t w[3];
    m_source.Read(r, w, sizeof w);
    if (std::memcmp(w, " 0 ", 3) == 0) {
        uint64_t numberStart = r;
        while (numberStart > 0 && r - numberStart < kMaxHeaderDigits && IsDigit(m_source.At(numberStart - 1)))
            --numberStart;
        const uint64_t lineStart = LineStartBefore(r, m_lineBreaks);
        if (IsCommentLine(lineStart, numberStart))
            return;
        m_found.bUnreadHeaderSeen = m_found.bUnreadHeaderSeen || numberStart == r;
        if (EndUnfinishedObject(numberStart))
            OpenObject(r, lineStart, HeaderNumberBefore(r, m_lineBreaks));
    } else if (std::memcmp(w, "end", 3) == 0) {
        if (m_bInObject)
            CloseObject(r, r + kEndobjLength);
    } else if (std::optional<ObjectHeaderTokens> header = TokenHeaderAt(r + 3); header && header->nGeneration == 0) {
        if (IsCommentLine(LineStartBefore(header->nNumberStart, m_lineBreaks), header->nNumberStart))
            return;
        if (EndUnfinishedObject(header->nNumberStart))
            OpenObject(r, header->nNumberStart, header->nNumber);
    } else if (!header && IsPdfWhiteSpace(w[2]) && !IsPdfRegular(m_source.At(r + 6))) {
        // An "obj" standing as a keyword whose numbers do not read: the tables may tell more.
        m_found.bUnreadHeaderSeen = true;
    }
}

// Whether the line that begins at lineStart is a comment before `at`: its first word is "%".
// A header there is none (producers write "% 12 0 obj" before each object of an object stream),
// as for readers, who find headers at the start of a line.
bool KeywordScan::IsCommentLine(uint64_t lineStart, uint64_t at)
{
    uint64_t o = lineStart;
    while (o < at && IsPdfWhiteSpace(m_source.At(o)))
        ++o;
    return o < at && m_source.At(o) == '%';
}

// An object of generation 0 opens; its header's keyword lies three bytes after r.
void KeywordScan::OpenObject(uint64_t r, uint64_t start, int64_t number)
{
    m_bInObject = true;
    m_nCurrentHeader = r;
    // The object's bytes begin with its header line, but never before the object recorded
    // last has ended: on a line that holds many objects each copy would otherwise repeat all
    // the objects before it, and the output would grow quadratically.
    m_nCurrentStart = start;
    if (!m_found.objects.empty())
        m_nCurrentStart = std::max(m_nCurrentStart, m_nLastObjectEnd);
    m_nCurrentNumber = number;
}

// The open object is recorded up to `end`, its end keyword (if any) running to `past`.
void KeywordScan::CloseObject(uint64_t end, uint64_t past)
{
    m_found.objects.push_front(ObjectRecord{m_nCurrentNumber, m_nCurrentStart, end});
    m_nLastObjectEnd = past;
    m_bInObject = false;
}

// A header whose number begins at headerStart, met while an object is open: that object lacks
// its endobj, or the header lies inside its stream data. A stream whose data ends at an
// "endstream" where its /Length says ends after that keyword, and a header before that point is
// stream data: false, no object begins there. An object whose last word is "endstream" or a
// damaged endobj ends there; any other ends at the header, as readers end it.
bool KeywordScan::EndUnfinishedObject(uint64_t headerStart)
{
    if (!m_bInObject || headerStart <= m_nCurrentStart)
        return true;
    const std::optional<uint64_t> dataEnd =
        StreamMender::DeclaredDataEnd(m_source, m_nCurrentStart, headerStart, m_nSourceLength);
    if (dataEnd && *dataEnd > headerStart)
        return false;
    if (dataEnd) {
        const uint64_t keyword = m_source.Find(*dataEnd, headerStart, kEndstreamKeyword);
        if (keyword != headerStart) {
            // The copy's endobj follows the white space after the keyword, or the header's own.
            const uint64_t after = keyword + kEndstreamKeyword.size();
            uint64_t end = after;
            while (end < headerStart && IsPdfWhiteSpace(m_source.At(end)))
                ++end;
            CloseObject(end == after ? headerStart : end, headerStart);
            return true;
        }
    }
    const uint64_t tokenEnd =
        PastBlanksBackward([this](uint64_t o) { return m_source.At(o); }, headerStart, m_nCurrentStart);
    if (EndsWithWord(tokenEnd, "endobj", 1) && !EndsWithWord(tokenEnd, kEndstreamKeyword))
        CloseObject(tokenEnd - kEndobjLength, tokenEnd);
    else
        CloseObject(headerStart, headerStart);
    return true;
}

// Whether the word before `end` within the open object is `word`, but for at most `wrong` of
// its bytes.
bool KeywordScan::EndsWithWord(uint64_t end, std::string_view word, size_t wrong)
{
    if (end < m_nCurrentStart + word.size() + 1 || IsPdfRegular(m_source.At(end - word.size() - 1)))
        return false;
    size_t differ = 0;
    for (size_t i = 0; i < word.size(); ++i)
        differ += m_source.At(end - word.size() + i) != static_cast<uint8_t>(word[i]);
    return differ <= wrong;
}
