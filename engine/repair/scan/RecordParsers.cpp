#include <algorithm>

#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"
#include "repair/PDF_Repair.h"
#include "repair/RecordReaders.h"
#include "repair/scan/KeywordScan.h"

namespace {

constexpr uint64_t kNone = BackwardSearch::kNone;
// Header number texts are read at most this long.
constexpr uint64_t kMaxNumberText = 1024;
// A page dictionary is looked for this far back from its /Type at most.
constexpr uint64_t kMaxDictionaryWalk = 4 * 1024 * 1024;
// A /Kids array is read this long at first, and four times longer until it closes, up to the
// longest.
constexpr uint64_t kFirstKidsBytes = 2 * 1024;
constexpr uint64_t kMaxKidsBytes = 64 * 1024 * 1024;

// Base-10 string-to-long on 32 bits, over n bytes that byteAt(i) gives.
template <typename ByteAt> int32_t ParseDecimalWith(ByteAt byteAt, uint64_t n)
{
    auto isBlank = [](uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    uint64_t i = 0;
    while (i < n && isBlank(byteAt(i)))
        ++i;
    bool negative = false;
    if (i < n && (byteAt(i) == '+' || byteAt(i) == '-')) {
        negative = byteAt(i) == '-';
        ++i;
    }
    // Kept just above the 32-bit range once it gets there, then clamped.
    const auto value = static_cast<int64_t>(ReadDecimal(byteAt, i, n, {.ceiling = uint64_t{INT32_MAX} + 1}).value);
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

} // namespace

int32_t PDF_Repair::ParseDecimal(const uint8_t* bytes, size_t n)
{
    return ParseDecimalWith([bytes](uint64_t i) { return bytes[i]; }, n);
}

int32_t ParseDecimalIn(SourceReader& source, uint64_t offset, uint64_t n)
{
    return ParseDecimalWith([&source, offset](uint64_t i) { return source.At(offset + i); }, n);
}

int32_t KeywordScan::ParseDecimalAt(uint64_t offset, uint64_t n)
{
    return ParseDecimalIn(m_source, offset, n);
}

// ParseDecimal of the bytes from offset up to the first space or CR or the end of the source.
// The conversion stops at the first byte it cannot take, so it reads only that far: a long run
// without a space costs nothing when it holds no number.
int32_t KeywordScan::ParseDecimalUntilBlankOrCr(uint64_t offset)
{
    auto byteAt = [this, offset](uint64_t i) -> uint8_t {
        if (offset + i >= m_nSourceLength)
            return 0;
        uint8_t c = m_source.At(offset + i);
        return c == ' ' || c == '\r' ? 0 : c;
    };
    return ParseDecimalWith(byteAt, UINT64_MAX);
}

// Where the line holding offset h begins: one byte after the nearest LF or CR before h, or 1
// when the walk back reaches offset 0. Each caller asks about headers in file order and keeps
// its own answers in lineBreaks, so no stretch of the file is walked twice.
uint64_t KeywordScan::LineStartBefore(uint64_t h, BackwardSearch& lineBreaks)
{
    uint64_t stop = lineBreaks.Find(h - 1, 0, [this](uint64_t o) {
        uint8_t c = m_source.At(o);
        return c == '\n' || c == '\r';
    });
    return stop == kNone ? 1 : stop + 1;
}

// The object number of the header " 0 obj" whose first space is at h.
int32_t KeywordScan::HeaderNumberBefore(uint64_t h, BackwardSearch& lineBreaks)
{
    uint64_t start = LineStartBefore(h, lineBreaks);
    uint64_t length = h > start ? h - start : 0;
    return ParseDecimalAt(start, std::min(length, kMaxNumberText));
}

uint64_t KeywordScan::PartStart(uint64_t offset)
{
    return offset >= SourceReader::kDecodedBase ? SourceReader::kDecodedBase : 0;
}

std::optional<ObjectHeaderTokens> KeywordScan::TokenHeaderAt(uint64_t objAt)
{
    return ObjectHeaderBefore([this](uint64_t o) { return m_source.At(o); }, objAt, PartStart(objAt));
}

// The "<<" of the dictionary that holds offset `from`, at whatever depth of nesting `from`
// lies before it; none when an object's "obj" or a "stream" comes first, or the dictionary would
// be longer than any page dictionary read later. A walk that meets the place the previous one
// started from goes on from that one's answer, so the keys of one large dictionary, or of its
// nested ones, cost about one walk over it.
uint64_t KeywordScan::DictionaryOpening(uint64_t from)
{
    const uint64_t floor = PartStart(from);
    const uint64_t lowest = from - std::min(from - floor, kMaxDictionaryWalk);
    uint64_t found = kNone;
    uint64_t depth = 0;
    for (uint64_t o = from; o > lowest + 1;) {
        if (m_pageWalk.bValid && o == m_pageWalk.nFrom) {
            // From here back to the previous answer the nesting is balanced, and that "<<"
            // closes one level.
            if (depth == 0 || m_pageWalk.nOpening == kNone) {
                found = m_pageWalk.nOpening;
                break;
            }
            o = m_pageWalk.nOpening;
            --depth;
            continue;
        }
        --o;
        const uint8_t c = m_source.At(o);
        if (c == '<' && m_source.At(o - 1) == '<') {
            if (depth == 0) {
                found = o - 1;
                break;
            }
            --depth;
            --o;
        } else if (c == '>' && m_source.At(o - 1) == '>') {
            ++depth;
            --o;
        } else if ((c == 'j' && o >= 2 && m_source.Matches(o - 2, "obj"))
                   || (c == 'm' && o >= 5 && m_source.Matches(o - 5, "stream"))) {
            break;
        }
    }
    m_pageWalk = {true, from, found};
    return found;
}

// typeKey is the "/" of a /Type /Page. The page is the object whose header stands right
// before the dictionary that holds that key, apart from it by white space or comments only.
void KeywordScan::RecordPage(uint64_t typeKey)
{
    const uint64_t opening = DictionaryOpening(typeKey);
    if (opening == kNone)
        return;
    if (std::optional<int64_t> number = NumberOfObjectAt(opening, m_pageLineBreaks))
        m_found.pages.push_back(PageRecord{*number});
}

void KeywordScan::RecordCatalog(uint64_t at)
{
    if (!m_source.Matches(at, "Catalog"))
        return;
    uint64_t q = kNone;
    for (uint64_t i = 1; i <= 21 && i <= at; ++i) {
        if (m_source.Matches(at - i, "<<")) {
            q = at - i;
            break;
        }
    }
    if (q == kNone)
        return;
    if (std::optional<int64_t> number = NumberOfObjectAt(q, m_catalogLineBreaks)) {
        m_found.nCatalogObject = static_cast<int32_t>(std::min<int64_t>(*number, INT32_MAX));
        m_found.catalogs.push_back(m_found.nCatalogObject);
    }
}

// The number of the object whose dictionary's "<<" is at `opening`: its header of generation 0
// stands right before it, apart from it by white space or comments only. A header written
// " 0 obj" is read from its line, as the scan reads it.
std::optional<int64_t> KeywordScan::NumberOfObjectAt(uint64_t opening, BackwardSearch& lineBreaks)
{
    const uint64_t floor = PartStart(opening);
    const uint64_t keywordEnd = PastBlanksBackward([this](uint64_t o) { return m_source.At(o); }, opening, floor);
    if (keywordEnd < floor + 6 || !m_source.Matches(keywordEnd - 3, "obj"))
        return std::nullopt;
    const uint64_t objAt = keywordEnd - 3;
    if (m_source.Matches(objAt - 3, " 0 ") && objAt - 3 != 0)
        return HeaderNumberBefore(objAt - 3, lineBreaks);
    if (std::optional<ObjectHeaderTokens> header = TokenHeaderAt(objAt); header && header->nGeneration == 0)
        return header->nNumber;
    return std::nullopt;
}

// at is the K of a "Kids". Returns true when the look-back for the holder reached offset 0.
bool KeywordScan::ParseKids(uint64_t at)
{
    uint64_t holder = m_kidsHolders.Find(at, 1, [this](uint64_t o) {
        switch (m_source.At(o)) {
        case ' ':
            return m_source.Matches(o, " 0 obj");
        case 'e':
            return m_source.Matches(o, "endobj");
        case 'o': {
            if (!m_source.Matches(o, "obj") || m_source.Matches(o - 3, " 0 "))
                return false;
            std::optional<ObjectHeaderTokens> header = TokenHeaderAt(o);
            return header && header->nGeneration == 0;
        }
        default:
            return false;
        }
    });
    if (holder == kNone)
        return true;
    int32_t holderNumber = 0;
    if (m_source.Matches(holder, " 0 obj")) {
        holderNumber = HeaderNumberBefore(holder, m_kidsLineBreaks);
        m_found.nTreeRootObject = holderNumber;
    } else if (m_source.At(holder) == 'o') {
        holderNumber = static_cast<int32_t>(std::min<int64_t>(TokenHeaderAt(holder)->nNumber, INT32_MAX));
        m_found.nTreeRootObject = holderNumber;
    }

    // The walk stays within the source, or within the decoded objects for a /Kids found there.
    // An array that does not close ends where the next "Kids" begins: that one's walk records
    // the references from there on, and a file of many unclosed arrays is still read only once.
    const uint64_t from = at + 4;
    const uint64_t room = m_source.EndOfPart(at) - std::min(from, m_source.EndOfPart(at));
    std::vector<int32_t> numbers;
    for (uint64_t size = kFirstKidsBytes;; size *= 4) {
        const size_t n = static_cast<size_t>(std::min(size, room));
        m_kidsBytes.resize(n);
        m_source.Read(from, m_kidsBytes.data(), n);
        numbers.clear();
        if (ReadKidsReferences(m_kidsBytes.data(), n, numbers) || n == room || n >= kMaxKidsBytes)
            break;
    }
    for (int32_t number : numbers)
        m_found.kids.push_front(KidRecord{number, holderNumber});
    return false;
}

// The references "N G R" of a /Kids array in bytes[0, n), whose "[" may be lost, as tokens.
// True when the array ended within the bytes: at its "]", a ">>" or the next "Kids".
bool KeywordScan::ReadKidsReferences(const uint8_t* bytes, size_t n, std::vector<int32_t>& numbers)
{
    PdfLexer lexer(bytes, n);
    size_t begin = 0;
    // The last two words, when they were whole numbers (`run` of them, up to 2): an R after
    // them makes a reference.
    int32_t number = 0;
    int32_t generation = 0;
    int run = 0;
    for (PdfToken token = lexer.Next(begin); token != PdfToken::End; token = lexer.Next(begin)) {
        const std::string_view word(reinterpret_cast<const char*>(bytes) + begin, lexer.Pos() - begin);
        if (token == PdfToken::ArrayClose || token == PdfToken::DictClose || word == "Kids" || word == "/Kids")
            return true;
        if (token == PdfToken::Word && word == "R" && run == 2) {
            numbers.push_back(number);
            run = 0;
        } else if (token == PdfToken::Word && !word.empty()
                   && std::all_of(word.begin(), word.end(), [](char c) { return IsDigit(static_cast<uint8_t>(c)); })) {
            number = generation;
            generation = static_cast<int32_t>(ReadDecimal(word, 0, {.ceiling = INT32_MAX}).value);
            run = std::min(run + 1, 2);
        } else {
            run = 0;
        }
    }
    return false;
}
