#include <algorithm>
#include <cstring>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"
#include "repair/scan/KeywordScan.h"

namespace {

constexpr uint64_t kNone = BackwardSearch::kNone;
// The digits of /Size and the /ID text are read at most this long.
constexpr uint64_t kMaxValueText = 1024;
// An /Encrypt dictionary written inside a trailer is read up to this long.
constexpr uint64_t kMaxInlineEncrypt = 16 * 1024;

bool Begins(const uint8_t* w, const char* word)
{
    return std::memcmp(w, word, std::strlen(word)) == 0;
}

} // namespace

// at is the t of a "trailer". The dictionary is walked one byte at a time up to the first ">"
// (which, with an /ID of hexadecimal strings, is the end of its first string, unless the /ID
// array has been read whole). The handlers of /Size, /Root and /Encrypt read their value text
// over the start of w, so the tests after them in the same pass see that text.
void KeywordScan::ParseTrailer(uint64_t at)
{
    int32_t size = 0;
    int32_t root = 0;
    int32_t info = 0;
    TrailerRecord record{0, 0, m_found.nEncryptObject, 0};
    bool encrypted = false;
    uint64_t p = at;
    uint8_t w[5];
    m_source.Read(p, w, sizeof w);
    auto readValueOverWord = [&](uint64_t n) { m_source.Read(p, w, std::min<uint64_t>(n, sizeof w)); };

    // The walk also ends at the next "trailer": a dictionary that does not close is then not
    // read again by every trailer before it. The last trailer, which is in effect, reads the same.
    while (w[0] != '>' && w[1] != '>' && p < m_nSourceLength && (p == at || !m_source.Matches(p, "trailer"))) {
        if (Begins(w, "Size")) {
            p += 5;
            uint64_t n = 0;
            while (n < kMaxValueText && p + n < m_nSourceLength && IsDigit(m_source.At(p + n)))
                ++n;
            size = ParseDecimalAt(p, n);
            readValueOverWord(n);
        }
        if (Begins(w, "Root")) {
            p += 5;
            root = ParseDecimalUntilBlankOrCr(p);
            readValueOverWord(CountUntilBlankOrCr(p, sizeof w));
        }
        // Only the key itself: "Info" also ends other names.
        if (Begins(w, "Info") && p > 0 && m_source.At(p - 1) == '/') {
            p += 5;
            info = ParseDecimalUntilBlankOrCr(p);
            readValueOverWord(CountUntilBlankOrCr(p, sizeof w));
        }
        if (Begins(w, "Encry")) {
            m_found.bEncrypt = true;
            encrypted = true;
            p += 8;
            // The key's last letter may be followed by the dictionary without a blank.
            if (uint64_t end = ReadInlineEncrypt(p - 1); end != kNone) {
                p = end;
            } else {
                m_found.nEncryptObject = ParseDecimalUntilBlankOrCr(p);
                readValueOverWord(CountUntilBlankOrCr(p, sizeof w));
            }
        }
        if (Begins(w, "ID")) {
            p += 2;
            // The array may follow after a line break (as some producers write it).
            for (int blanks = 0; blanks < 4 && IsPdfWhiteSpace(m_source.At(p)); ++blanks)
                ++p;
            // Only a whole array is written: its strings may hold spaces, and what follows
            // it (an /Encrypt, say) must still be read.
            uint64_t close = m_source.At(p) == '[' ? ReadIdArray(p) : kNone;
            if (close != kNone) {
                m_found.bId = true;
                m_found.nIdLength = static_cast<size_t>(close + 1 - p);
                m_source.Read(p, m_found.idText.data(), m_found.nIdLength);
                p = close;
            } else {
                m_found.bId = false;
                m_found.nIdLength = 0;
            }
        }
        ++p;
        m_source.Read(p, w, sizeof w);
        record = TrailerRecord{size, root, m_found.nEncryptObject, info};
    }
    m_found.trailers.push_front(record);
    m_found.bTrailerIncomplete = record.nSize == 0 || record.nRoot == 0;
    // A trailer without /Root (as a linearized file's main one) tells nothing of its revision.
    if (record.nRoot != 0)
        m_found.revisionEnds.push_back(RevisionEnd{at, encrypted});
}

// p is the byte after the key /Encrypt: when its value is a dictionary written in place (after
// a few blanks at most), the dictionary's text is kept and the offset of its last ">" returned;
// else kNone.
uint64_t KeywordScan::ReadInlineEncrypt(uint64_t p)
{
    for (int blanks = 0; blanks < 4 && IsPdfWhiteSpace(m_source.At(p)); ++blanks)
        ++p;
    if (p >= m_nSourceLength || !m_source.Matches(p, "<<"))
        return kNone;
    std::vector<uint8_t> text(static_cast<size_t>(std::min(kMaxInlineEncrypt, m_nSourceLength - p)));
    m_source.Read(p, text.data(), text.size());
    PdfDictionary encrypt;
    size_t end = 0;
    if (!encrypt.Parse(text.data(), text.size(), end))
        return kNone;
    m_found.inlineEncrypt.assign(reinterpret_cast<const char*>(text.data()), end);
    return p + end - 1;
}

// Bytes from p up to the first space or CR or the end of the source, at most limit.
uint64_t KeywordScan::CountUntilBlankOrCr(uint64_t p, uint64_t limit)
{
    uint64_t n = 0;
    while (n < limit && p + n < m_nSourceLength) {
        uint8_t c = m_source.At(p + n);
        if (c == ' ' || c == '\r')
            break;
        ++n;
    }
    return n;
}

// p is the "[" of an /ID array. Returns the offset of the "]" that closes it, passing over
// hexadecimal strings and literal strings (with escapes and nested parentheses), or kNone when
// the array does not close within 1024 bytes.
uint64_t KeywordScan::ReadIdArray(uint64_t p)
{
    uint8_t bytes[kMaxValueText];
    const size_t n = static_cast<size_t>(std::min(kMaxValueText, m_nSourceLength - std::min(p, m_nSourceLength)));
    m_source.Read(p, bytes, n);
    PdfLexer lexer(bytes, n);
    size_t begin = 0;
    if (lexer.Next(begin) != PdfToken::ArrayOpen)
        return kNone;
    for (PdfToken token = lexer.Next(begin); token != PdfToken::End; token = lexer.Next(begin)) {
        if (token == PdfToken::ArrayClose)
            return p + begin;
    }
    return kNone;
}
