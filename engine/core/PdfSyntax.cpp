/*
 * Small helpers over raw bytes for writing decimal numbers and finding where an object's body or
 * the end of its stream lies. They keep no state, and the searching ones return offsets counted
 * from the start of the bytes given.
 */
#include "core/PdfSyntax.h"

#include <algorithm>

#include "core/PdfLexer.h"

std::string FormatDecimal(uint64_t value)
{
    // The largest 64-bit value has 20 digits. They come out lowest first, 305 as "503", hence the
    // reversal.
    char digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(digits, digits + n);
    return std::string(digits, n);
}

size_t PastWhiteSpace(const uint8_t* bytes, size_t n, size_t p)
{
    while (p < n && IsPdfWhiteSpace(bytes[p]))
        ++p;
    return p;
}

size_t PastLineEnd(const uint8_t* bytes, size_t n, size_t p)
{
    // CR is tried before LF so that the pair counts as one line end; of "LF CR" only the LF is
    // taken.
    if (p < n && bytes[p] == '\r')
        ++p;
    if (p < n && bytes[p] == '\n')
        ++p;
    return p;
}

std::optional<size_t> ObjectBodyStart(const uint8_t* bytes, size_t n, std::string_view keyword, size_t within,
                                      bool bSkipComments)
{
    // Only the keyword search is bounded by `within`; the blanks after it may run on up to n.
    std::string_view head(reinterpret_cast<const char*>(bytes), std::min(n, within));
    const size_t found = head.find(keyword);
    if (found == std::string_view::npos)
        return std::nullopt;
    const size_t p = found + keyword.size();
    if (!bSkipComments)
        return PastWhiteSpace(bytes, n, p);
    PdfLexer lexer(bytes, n);
    lexer.Seek(p);
    lexer.SkipBlanks();
    return lexer.Pos();
}

size_t FindEndstreamKeyword(const uint8_t* bytes, size_t n)
{
    const size_t found = std::string_view(reinterpret_cast<const char*>(bytes), n).find(kEndstreamKeyword);
    return found == std::string_view::npos ? n : found;
}
