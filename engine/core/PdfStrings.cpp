/*
 * Decodes PDF strings and rewrites an object's text so that its strings stand in hexadecimal.
 * RewritePdfStrings walks the text and hands a "(" or a lone "<" to ReadPdfString, which picks
 * ReadLiteral or ReadHex; the decoded bytes go through the caller's rewrite and return to the text
 * through HexString. The readers move pos as they go, even when they then fail, so a caller that
 * still needs the start must keep its own copy.
 */
#include "core/PdfStrings.h"

#include "core/PdfDictionary.h"

namespace {

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// An escaped character with no meaning of its own stands for itself, which covers "\(", "\)" and
// "\\" and drops the backslash before others.
char Escaped(char c)
{
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    default:
        return c;
    }
}

// pos is just past the "(".
std::optional<std::string> ReadLiteral(std::string_view text, size_t& pos)
{
    std::string bytes;
    // Counts the open parentheses, the caller's included: "a(b)c)" yields a(b)c, the inner pair
    // kept as bytes.
    int depth = 1;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '\\') {
            if (pos >= text.size())
                break;
            char e = text[pos++];
            if (IsOctal(e)) {
                // Takes up to three octal digits: "\0534" reads 053, which is 43 ("+"), and leaves
                // the "4" as an ordinary character.
                int value = e - '0';
                for (int digits = 1; digits < 3 && pos < text.size() && IsOctal(text[pos]); ++digits)
                    value = value * 8 + (text[pos++] - '0');
                bytes += static_cast<char>(value & 0xFF);
            } else if (e == '\r' || e == '\n') {
                // A line continued: neither the backslash nor the line end belongs to the string.
                if (e == '\r' && pos < text.size() && text[pos] == '\n')
                    ++pos;
            } else {
                bytes += Escaped(e);
            }
        } else if (c == '\r') {
            // Any unescaped line end reads as one line feed.
            if (pos < text.size() && text[pos] == '\n')
                ++pos;
            bytes += '\n';
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return bytes;
            bytes += c;
        }
    }
    return std::nullopt;
}

// pos is just past the "<". White space and other bytes between the digits are passed over;
// an odd last digit stands for its high half.
std::optional<std::string> ReadHex(std::string_view text, size_t& pos)
{
    std::string bytes;
    int high = -1;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '>') {
            // "<414>" ends with a 4 pending and yields 0x41 0x40.
            if (high >= 0)
                bytes += static_cast<char>(high << 4);
            return bytes;
        }
        int digit = HexDigitValue(static_cast<uint8_t>(c));
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>((high << 4) | digit);
            high = -1;
        }
    }
    return std::nullopt;
}

std::string HexString(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex = "<";
    for (char c : bytes) {
        // A char may be signed: without the cast, a byte from 0x80 up could index before kDigits.
        auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    hex += '>';
    return hex;
}

} // namespace

std::optional<std::string> ReadPdfString(std::string_view text, size_t& pos)
{
    if (pos >= text.size())
        return std::nullopt;
    if (text[pos] == '(') {
        ++pos;
        return ReadLiteral(text, pos);
    }
    if (text[pos] == '<' && (pos + 1 >= text.size() || text[pos + 1] != '<')) {
        ++pos;
        return ReadHex(text, pos);
    }
    return std::nullopt;
}

std::string RewritePdfStrings(std::string_view text,
                              const std::function<std::string(const std::string& bytes, size_t ordinal)>& rewrite)
{
    std::string out;
    out.reserve(text.size());
    size_t ordinal = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        // A comment is passed over whole, or a "(" in it would be taken for a string.
        if (c == '%') {
            size_t end = text.find_first_of("\r\n", pos);
            end = end == std::string_view::npos ? text.size() : end;
            out.append(text.substr(pos, end - pos));
            pos = end;
        } else if (c == '<' && pos + 1 < text.size() && text[pos + 1] == '<') {
            // Both characters go at once, or the second "<" would open a hexadecimal string:
            // "<<<41>>>" reads as "<<", "<41>", ">>".
            out += "<<";
            pos += 2;
        } else if (c == '(' || c == '<') {
            // ReadPdfString moves this copy, so after a failure pos still marks the opening
            // character and the rest is copied from there.
            size_t after = pos;
            std::optional<std::string> bytes = ReadPdfString(text, after);
            if (!bytes) {
                out.append(text.substr(pos));
                break;
            }
            out += HexString(rewrite(*bytes, ordinal++));
            pos = after;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}
