/*
 * Reads PDF syntax forward over a borrowed byte range, with m_pos as the one piece of moving
 * state. Next skips blanks, takes one token and leaves m_pos at its end; Value builds on it to
 * span a whole object, going through SkipComposite for arrays and dictionaries and
 * TakeReferenceTail for references. Tokens carry no text of their own: callers get offsets and cut
 * the bytes out themselves, decoding names with DecodedPdfName.
 */
#include "core/PdfLexer.h"

#include <string>

int HexDigitValue(uint8_t c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An escape needs two hex digits after its "#"; otherwise the "#" stays as an ordinary character.
// "A#20B" gives 2 * 16 + 0 = 32, a space, so the result is "A B", while "A#2" comes back
// unchanged.
std::string DecodedPdfName(std::string_view raw)
{
    if (raw.find('#') == std::string_view::npos)
        return std::string(raw);
    std::string name;
    for (size_t i = 0; i < raw.size(); ++i) {
        int high = raw[i] == '#' && i + 2 < raw.size() ? HexDigitValue(static_cast<uint8_t>(raw[i + 1])) : -1;
        int low = high >= 0 ? HexDigitValue(static_cast<uint8_t>(raw[i + 2])) : -1;
        if (low >= 0) {
            name += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            name += raw[i];
        }
    }
    return name;
}

PdfToken PdfLexer::Next(size_t& begin)
{
    SkipBlanks();
    begin = m_pos;
    if (m_pos >= m_n)
        return PdfToken::End;
    uint8_t c = m_bytes[m_pos++];
    switch (c) {
    case '<':
        if (Peek() == '<') {
            ++m_pos;
            return PdfToken::DictOpen;
        }
        // A single "<" opens a hexadecimal string, which ends at the next ">"; what lies between
        // is not checked.
        return SkipTo('>') ? PdfToken::String : PdfToken::Error;
    case '>':
        if (Peek() == '>') {
            ++m_pos;
            return PdfToken::DictClose;
        }
        return PdfToken::Error;
    case '[':
        return PdfToken::ArrayOpen;
    case ']':
        return PdfToken::ArrayClose;
    case '(':
        return SkipLiteralString() ? PdfToken::String : PdfToken::Error;
    case '/':
        SkipRegular();
        return PdfToken::Name;
    case ')':
    case '{':
    case '}':
        return PdfToken::Error;
    default:
        // The byte already taken is a regular one, as blanks and delimiters were dealt with above,
        // so a word is never empty.
        SkipRegular();
        return PdfToken::Word;
    }
}

// On false, `end` is not set and m_pos stays wherever reading stopped. A stray closing token is no
// value, nor is the end of the bytes.
bool PdfLexer::Value(size_t& begin, size_t& end)
{
    switch (PdfToken token = Next(begin)) {
    case PdfToken::DictOpen:
    case PdfToken::ArrayOpen:
        return SkipComposite(token, end);
    case PdfToken::Name:
    case PdfToken::String:
        end = m_pos;
        return true;
    case PdfToken::Word:
        end = m_pos;
        if (IsInteger(begin, end))
            TakeReferenceTail(end);
        return true;
    default:
        return false;
    }
}

void PdfLexer::SkipBlanks()
{
    while (m_pos < m_n) {
        uint8_t c = m_bytes[m_pos];
        if (c == '%') {
            // Stops on the line end itself, which the next pass takes as white space.
            while (m_pos < m_n && !IsLineEnd(m_bytes[m_pos]))
                ++m_pos;
        } else if (IsPdfWhiteSpace(c)) {
            ++m_pos;
        } else {
            return;
        }
    }
}

void PdfLexer::SkipRegular()
{
    while (m_pos < m_n && IsPdfRegular(m_bytes[m_pos]))
        ++m_pos;
}

bool PdfLexer::SkipTo(uint8_t close)
{
    while (m_pos < m_n && m_bytes[m_pos] != close)
        ++m_pos;
    if (m_pos >= m_n)
        return false;
    ++m_pos;
    return true;
}

bool PdfLexer::SkipLiteralString()
{
    size_t depth = 1;
    while (m_pos < m_n) {
        uint8_t c = m_bytes[m_pos++];
        // The escaped byte is passed over unseen, so "\)" does not close the string and "\(" does
        // not deepen it.
        if (c == '\\')
            ++m_pos;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return true;
    }
    return false;
}

// After an opening token: up to the token that closes it. Each close must match the innermost
// open one; the open ones are kept as characters, dictionary 1, array 0 (a short string:
// values nested a few deep need no allocation).
bool PdfLexer::SkipComposite(PdfToken opening, size_t& end)
{
    std::string open(1, opening == PdfToken::DictOpen);
    size_t begin = 0;
    while (!open.empty()) {
        switch (PdfToken token = Next(begin)) {
        case PdfToken::DictOpen:
        case PdfToken::ArrayOpen:
            open.push_back(static_cast<char>(token == PdfToken::DictOpen));
            break;
        case PdfToken::DictClose:
        case PdfToken::ArrayClose:
            // In "[<<]" the "]" gives 0 while the innermost open mark is 1, so the value is
            // refused.
            if (open.back() != static_cast<char>(token == PdfToken::DictClose))
                return false;
            open.pop_back();
            break;
        case PdfToken::End:
        case PdfToken::Error:
            return false;
        // Names, strings and words pass unexamined: whether a dictionary's keys and values pair up
        // is not checked here.
        default:
            break;
        }
    }
    end = m_pos;
    return true;
}

bool PdfLexer::IsInteger(size_t begin, size_t end) const
{
    for (size_t i = begin; i < end; ++i) {
        if (!IsDigit(m_bytes[i]))
            return false;
    }
    // An empty range is no integer, and a sign is no digit, so "-1" never starts a reference.
    return end > begin;
}

// After an integer: takes " 0 R" into the value when it follows.
void PdfLexer::TakeReferenceTail(size_t& end)
{
    size_t save = m_pos;
    size_t generation = 0;
    size_t keyword = 0;
    if (Next(generation) == PdfToken::Word && IsInteger(generation, m_pos) && Next(keyword) == PdfToken::Word
        && m_pos == keyword + 1 && m_bytes[keyword] == 'R') {
        end = m_pos;
        return;
    }
    // The tokens read ahead belong to later values: in "[1 2 3]" the 1 is followed by two words
    // but no "R", so reading resumes just after the 1.
    m_pos = save;
}
