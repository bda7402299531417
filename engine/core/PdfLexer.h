#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/PdfSyntax.h"

// The one reader of PDF syntax: what each byte is, the tokens of a byte range read forward,
// and, for the scan, which tokens stand just before a keyword it met.

namespace pdf_bytes {
enum : uint8_t { kRegular = 0, kWhite = 1, kDelimiter = 2 };
// PDF's six white-space characters, and the delimiters that end a name or a number.
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (char c : {' ', '\n', '\r', '\t', '\f', '\0'})
        classes[static_cast<uint8_t>(c)] = kWhite;
    for (char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[static_cast<uint8_t>(c)] = kDelimiter;
    return classes;
}();
} // namespace pdf_bytes

constexpr bool IsPdfWhiteSpace(uint8_t c)
{
    return pdf_bytes::kClasses[c] == pdf_bytes::kWhite;
}

constexpr bool IsPdfDelimiter(uint8_t c)
{
    return pdf_bytes::kClasses[c] == pdf_bytes::kDelimiter;
}

// A byte of a name, a number or a keyword.
constexpr bool IsPdfRegular(uint8_t c)
{
    return pdf_bytes::kClasses[c] == pdf_bytes::kRegular;
}

constexpr bool IsLineEnd(uint8_t c)
{
    return c == '\n' || c == '\r';
}

// The value of a hexadecimal digit, or -1.
int HexDigitValue(uint8_t c);

// A name's text after its "/", with its #xx escapes decoded.
std::string DecodedPdfName(std::string_view raw);

enum class PdfToken { End, Error, DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word };

// Tokens of a byte range, white space and comments between them passed over. A word is a
// number, a keyword or a boolean. Composite values are read by counting their opening and
// closing tokens, never by recursion, so deep nesting costs no stack.
class PdfLexer {
public:
    PdfLexer(const uint8_t* bytes, size_t n) : m_bytes(bytes), m_n(n) {}
    explicit PdfLexer(std::string_view text) : PdfLexer(reinterpret_cast<const uint8_t*>(text.data()), text.size()) {}

    size_t Pos() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }

    // The next token; `begin` receives where it starts and Pos() is then where it ends.
    PdfToken Next(size_t& begin);
    // One whole value: a composite one up to its matching close, and "12 0 R" as one value.
    bool Value(size_t& begin, size_t& end);
    // Past the white space and comments from Pos() on.
    void SkipBlanks();

private:
    uint8_t Peek() const { return m_pos < m_n ? m_bytes[m_pos] : 0; }
    void SkipRegular();
    bool SkipTo(uint8_t close);
    bool SkipLiteralString();
    bool SkipComposite(PdfToken opening, size_t& end);
    bool IsInteger(size_t begin, size_t end) const;
    void TakeReferenceTail(size_t& end);

    const uint8_t* m_bytes;
    size_t m_n;
    size_t m_pos = 0;
};

// Backwards from a keyword the scan met, over bytes that byteAt(o) gives, never below floor.
// Only white space, comments and the short tokens of an object header are read this way: a
// comment is recognised on the line before a line end, from its first "%".

// Where the token before `pos` ends: pos moved back over white space and comments.
template <typename ByteAt> uint64_t PastBlanksBackward(ByteAt byteAt, uint64_t pos, uint64_t floor)
{
    // A comment line is looked at up to this long: an endless line holds no header tokens.
    constexpr uint64_t kMaxCommentLine = 4096;
    for (;;) {
        bool lineEnd = false;
        while (pos > floor && IsPdfWhiteSpace(byteAt(pos - 1))) {
            lineEnd = lineEnd || IsLineEnd(byteAt(pos - 1));
            --pos;
        }
        if (!lineEnd)
            return pos;
        uint64_t comment = pos;
        for (uint64_t o = pos; o > floor && pos - o < kMaxCommentLine && !IsLineEnd(byteAt(o - 1)); --o) {
            if (byteAt(o - 1) == '%')
                comment = o - 1;
        }
        if (comment == pos)
            return pos;
        pos = comment;
    }
}

// The object header "N G obj" whose keyword begins at objAt: the offset of N's first digit, N
// and G. Nothing unless both numbers stand there as whole tokens, apart from the keyword and
// each other, and the keyword itself ends there.
struct ObjectHeaderTokens {
    uint64_t nNumberStart;
    int64_t nNumber;
    uint64_t nGeneration;
};

template <typename ByteAt>
std::optional<ObjectHeaderTokens> ObjectHeaderBefore(ByteAt byteAt, uint64_t objAt, uint64_t floor)
{
    // Object numbers and generations are written with at most this many digits.
    constexpr uint64_t kMaxDigits = 10;
    if (IsPdfRegular(byteAt(objAt + 3)))
        return std::nullopt;
    // The digits that end at `end`, as a whole token, with white space or a comment after them.
    auto digitsBefore = [&](uint64_t after, uint64_t& start) -> std::optional<uint64_t> {
        const uint64_t end = PastBlanksBackward(byteAt, after, floor);
        if (end == after)
            return std::nullopt;
        start = end;
        while (start > floor && end - start < kMaxDigits && IsDigit(byteAt(start - 1)))
            --start;
        if (start == end || (start > floor && IsPdfRegular(byteAt(start - 1))))
            return std::nullopt;
        return ReadDecimal(byteAt, start, end).value;
    };
    uint64_t generationStart = 0;
    std::optional<uint64_t> generation = digitsBefore(objAt, generationStart);
    if (!generation)
        return std::nullopt;
    uint64_t numberStart = 0;
    std::optional<uint64_t> number = digitsBefore(generationStart, numberStart);
    if (!number)
        return std::nullopt;
    return ObjectHeaderTokens{numberStart, static_cast<int64_t>(*number), *generation};
}
