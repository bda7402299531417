#include "repair/DictionaryMend.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"

namespace {

// An object's header line is read up to this long before its dictionary.
constexpr size_t kMaxHeaderBytes = 1100;
// A value that does not read may have been read up to the end of the object: after this many,
// the rest of the object is left out, so that a hostile one costs no more than a few passes.
constexpr int kMaxBrokenValues = 16;

std::string_view TextOf(const uint8_t* bytes, size_t begin, size_t end)
{
    return std::string_view(reinterpret_cast<const char*>(bytes) + begin, end - begin);
}

} // namespace

std::optional<std::string> MendedDictionaryObject(const uint8_t* bytes, size_t n)
{
    const std::optional<size_t> body = ObjectBodyStart(bytes, n, "obj", kMaxHeaderBytes, true);
    // A stream's dictionary is the stream mending's: its data is no part of a dictionary.
    if (!body || n - *body < 2 || bytes[*body] != '<' || bytes[*body + 1] != '<'
        || TextOf(bytes, *body, n).find("stream") != std::string_view::npos)
        return std::nullopt;
    size_t dictionaryEnd = 0;
    if (PdfDictionary().Parse(bytes + *body, n - *body, dictionaryEnd)
        && IsOneWholeObject(bytes + *body, dictionaryEnd))
        return std::nullopt;
    const uint8_t* dictionary = bytes + *body;
    const size_t size = n - *body;
    PdfLexer lexer(dictionary, size);
    size_t begin = 0;
    lexer.Next(begin);
    std::vector<std::string_view> keys;
    std::vector<std::string_view> entries;
    bool closed = false;
    size_t lastEnd = 0;
    for (int broken = 0; broken < kMaxBrokenValues;) {
        const PdfToken token = lexer.Next(begin);
        closed = token == PdfToken::DictClose;
        if (closed || token == PdfToken::End)
            break;
        // Anything but a key is passed over a token at a time: the entries of a nested
        // dictionary whose brackets broke are read as the keys they are.
        if (token != PdfToken::Name)
            continue;
        const size_t key = begin;
        const size_t afterKey = lexer.Pos();
        size_t valueBegin = 0;
        size_t valueEnd = 0;
        if (!lexer.Value(valueBegin, valueEnd)) {
            ++broken;
            lexer.Seek(afterKey);
            continue;
        }
        const std::string_view name = TextOf(dictionary, key, afterKey);
        if (!IsOneWholeObject(dictionary + valueBegin, valueEnd - valueBegin)
            || std::find(keys.begin(), keys.end(), name) != keys.end()) {
            lexer.Seek(valueEnd);
            continue;
        }
        keys.push_back(name);
        entries.push_back(TextOf(dictionary, key, valueEnd));
        lastEnd = valueEnd;
    }
    if (!closed && !entries.empty() && lastEnd == size)
        entries.pop_back();
    if (entries.empty())
        return std::nullopt;
    std::string out(reinterpret_cast<const char*>(bytes), *body);
    out += "<<";
    for (std::string_view entry : entries) {
        out += entry;
        out += '\n';
    }
    out += ">>\n";
    return out;
}
