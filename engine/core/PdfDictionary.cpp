#include "core/PdfDictionary.h"

#include <array>

#include "core/PdfSyntax.h"

namespace {

// A whole number written with at most this many digits fits any value we read.
constexpr size_t kMaxDigits = 18;
constexpr size_t kTypicalEntries = 8;

// What each byte is to the lexer: white space, a delimiter, or a regular character.
enum : uint8_t { kWhite = 1, kDelimiter = 2 };
constexpr std::array<uint8_t, 256> kByteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (uint8_t c : {' ', '\n', '\r', '\t', '\f', '\0'})
        classes[c] = kWhite;
    for (uint8_t c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[c] = kDelimiter;
    return classes;
}();

std::optional<uint64_t> ParseUnsigned(std::string_view text)
{
    const DecimalRun run = ReadDecimal(text, 0, {.maxDigits = kMaxDigits});
    if (run.end == 0 || run.end != text.size())
        return std::nullopt;
    return run.value;
}

std::string_view TextOf(const uint8_t* bytes, size_t begin, size_t end)
{
    return std::string_view(reinterpret_cast<const char*>(bytes) + begin, end - begin);
}

// The words an object may hold: numbers, true, false, null, and the R of a reference.
bool IsObjectWord(std::string_view word)
{
    if (word == "true" || word == "false" || word == "null" || word == "R")
        return true;
    size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < word.size(); ++i) {
        if (IsDigit(static_cast<uint8_t>(word[i])))
            digit = true;
        else if (word[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::string DecodeName(std::string_view raw)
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

enum class Token { End, Error, DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word };

// Tokens of a byte range. Composite values are read by counting their opening and closing
// tokens, never by recursion, so deep nesting costs no stack.
class Lexer {
public:
    Lexer(const uint8_t* bytes, size_t n) : m_bytes(bytes), m_n(n) {}
    explicit Lexer(std::string_view text) : Lexer(reinterpret_cast<const uint8_t*>(text.data()), text.size()) {}

    size_t Pos() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }

    // The next token; `begin` receives where it starts and Pos() is then where it ends.
    Token Next(size_t& begin)
    {
        SkipBlanks();
        begin = m_pos;
        if (m_pos >= m_n)
            return Token::End;
        uint8_t c = m_bytes[m_pos++];
        switch (c) {
        case '<':
            if (Peek() == '<') {
                ++m_pos;
                return Token::DictOpen;
            }
            return SkipTo('>') ? Token::String : Token::Error;
        case '>':
            if (Peek() == '>') {
                ++m_pos;
                return Token::DictClose;
            }
            return Token::Error;
        case '[':
            return Token::ArrayOpen;
        case ']':
            return Token::ArrayClose;
        case '(':
            return SkipLiteralString() ? Token::String : Token::Error;
        case '/':
            SkipRegular();
            return Token::Name;
        case ')':
        case '{':
        case '}':
            return Token::Error;
        default:
            SkipRegular();
            return Token::Word;
        }
    }

    // One whole value: a composite one up to its matching close, and "12 0 R" as one value.
    bool Value(size_t& begin, size_t& end)
    {
        switch (Token token = Next(begin)) {
        case Token::DictOpen:
        case Token::ArrayOpen:
            return SkipComposite(token, end);
        case Token::Name:
        case Token::String:
            end = m_pos;
            return true;
        case Token::Word:
            end = m_pos;
            if (IsInteger(begin, end))
                TakeReferenceTail(end);
            return true;
        default:
            return false;
        }
    }

private:
    uint8_t Peek() const { return m_pos < m_n ? m_bytes[m_pos] : 0; }

    void SkipBlanks()
    {
        while (m_pos < m_n) {
            uint8_t c = m_bytes[m_pos];
            if (c == '%') {
                while (m_pos < m_n && m_bytes[m_pos] != '\n' && m_bytes[m_pos] != '\r')
                    ++m_pos;
            } else if (IsPdfWhiteSpace(c)) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    void SkipRegular()
    {
        while (m_pos < m_n && kByteClasses[m_bytes[m_pos]] == 0)
            ++m_pos;
    }

    bool SkipTo(uint8_t close)
    {
        while (m_pos < m_n && m_bytes[m_pos] != close)
            ++m_pos;
        if (m_pos >= m_n)
            return false;
        ++m_pos;
        return true;
    }

    bool SkipLiteralString()
    {
        size_t depth = 1;
        while (m_pos < m_n) {
            uint8_t c = m_bytes[m_pos++];
            if (c == '\\')
                ++m_pos;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return true;
        }
        return false;
    }

    // After an opening token: up to the token that closes it. Each close must match the
    // innermost open one; the open ones are kept as characters, dictionary 1, array 0 (a
    // short string: values nested a few deep need no allocation).
    bool SkipComposite(Token opening, size_t& end)
    {
        std::string open(1, opening == Token::DictOpen);
        size_t begin = 0;
        while (!open.empty()) {
            switch (Token token = Next(begin)) {
            case Token::DictOpen:
            case Token::ArrayOpen:
                open.push_back(static_cast<char>(token == Token::DictOpen));
                break;
            case Token::DictClose:
            case Token::ArrayClose:
                if (open.back() != static_cast<char>(token == Token::DictClose))
                    return false;
                open.pop_back();
                break;
            case Token::End:
            case Token::Error:
                return false;
            default:
                break;
            }
        }
        end = m_pos;
        return true;
    }

    bool IsInteger(size_t begin, size_t end) const
    {
        for (size_t i = begin; i < end; ++i) {
            if (!IsDigit(m_bytes[i]))
                return false;
        }
        return end > begin;
    }

    // After an integer: takes " 0 R" into the value when it follows.
    void TakeReferenceTail(size_t& end)
    {
        size_t save = m_pos;
        size_t generation = 0;
        size_t keyword = 0;
        if (Next(generation) == Token::Word && IsInteger(generation, m_pos) && Next(keyword) == Token::Word
            && m_pos == keyword + 1 && m_bytes[keyword] == 'R') {
            end = m_pos;
            return;
        }
        m_pos = save;
    }

    const uint8_t* m_bytes;
    size_t m_n;
    size_t m_pos = 0;
};

// The items of an array value, each as its raw text.
std::optional<std::vector<std::string_view>> ArrayItems(std::string_view text)
{
    Lexer lexer(text);
    size_t begin = 0;
    if (lexer.Next(begin) != Token::ArrayOpen)
        return std::nullopt;
    std::vector<std::string_view> items;
    for (;;) {
        size_t save = lexer.Pos();
        if (lexer.Next(begin) == Token::ArrayClose)
            return items;
        lexer.Seek(save);
        size_t end = 0;
        if (!lexer.Value(begin, end))
            return std::nullopt;
        items.push_back(text.substr(begin, end - begin));
    }
}

} // namespace

std::optional<int32_t> ReferenceNumber(std::string_view raw)
{
    if (raw.empty() || raw.back() != 'R')
        return std::nullopt;
    size_t digits = 0;
    while (digits < raw.size() && IsDigit(static_cast<uint8_t>(raw[digits])))
        ++digits;
    std::optional<uint64_t> number = ParseUnsigned(raw.substr(0, digits));
    if (!number || *number < 1 || *number > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*number);
}

std::optional<std::vector<int32_t>> ReferenceArray(std::string_view text)
{
    std::optional<std::vector<std::string_view>> items = ArrayItems(text);
    if (!items)
        return std::nullopt;
    std::vector<int32_t> numbers;
    numbers.reserve(items->size());
    for (std::string_view item : *items)
        numbers.push_back(ReferenceNumber(item).value_or(0));
    return numbers;
}

bool IsOneWholeObject(const uint8_t* bytes, size_t n)
{
    Lexer lexer(bytes, n);
    size_t begin = 0;
    size_t end = 0;
    if (!lexer.Value(begin, end) || lexer.Next(begin) != Token::End)
        return false;
    // Garbage that happens to keep to the brackets still shows in its words.
    Lexer words(bytes, n);
    for (Token token = words.Next(begin); token != Token::End; token = words.Next(begin)) {
        if (token == Token::Word && !IsObjectWord(TextOf(bytes, begin, words.Pos())))
            return false;
    }
    return true;
}

bool IsPdfWhiteSpace(uint8_t c)
{
    return kByteClasses[c] == kWhite;
}

bool IsPdfDelimiter(uint8_t c)
{
    return kByteClasses[c] == kDelimiter;
}

bool PdfDictionary::Parse(const uint8_t* bytes, size_t n, size_t& end)
{
    m_entries.clear();
    m_text.clear();
    // Room for the keys of a typical page or stream dictionary at once.
    m_entries.reserve(kTypicalEntries);
    // Decoded keys, each marked by its offset here past kEscapedKey until they are placed.
    constexpr size_t kEscapedKey = size_t{1} << (sizeof(size_t) * 8 - 1);
    std::string escapedKeys;
    Lexer lexer(bytes, n);
    size_t begin = 0;
    if (lexer.Next(begin) != Token::DictOpen || begin != 0)
        return false;
    for (;;) {
        Token token = lexer.Next(begin);
        if (token == Token::DictClose) {
            end = lexer.Pos();
            m_text.reserve(end + escapedKeys.size());
            m_text.assign(reinterpret_cast<const char*>(bytes), end);
            m_text += escapedKeys;
            for (Entry& entry : m_entries) {
                if (entry.nKeyBegin & kEscapedKey) {
                    entry.nKeyBegin = entry.nKeyBegin - kEscapedKey + end;
                    entry.nKeyEnd = entry.nKeyEnd - kEscapedKey + end;
                }
            }
            return true;
        }
        size_t valueBegin = 0;
        size_t valueEnd = 0;
        if (token != Token::Name) {
            m_entries.clear();
            return false;
        }
        size_t keyBegin = begin + 1;
        size_t keyEnd = lexer.Pos();
        std::string_view rawKey = TextOf(bytes, keyBegin, keyEnd);
        if (rawKey.find('#') != std::string_view::npos) {
            keyBegin = kEscapedKey + escapedKeys.size();
            escapedKeys += DecodeName(rawKey);
            keyEnd = kEscapedKey + escapedKeys.size();
        }
        if (!lexer.Value(valueBegin, valueEnd)) {
            m_entries.clear();
            return false;
        }
        m_entries.push_back(Entry{begin, keyBegin, keyEnd, valueBegin, valueEnd});
    }
}

const PdfDictionary::Entry* PdfDictionary::Find(std::string_view key) const
{
    for (const Entry& entry : m_entries) {
        if (Text(entry.nKeyBegin, entry.nKeyEnd) == key)
            return &entry;
    }
    return nullptr;
}

std::optional<std::string_view> PdfDictionary::Raw(std::string_view key) const
{
    const Entry* entry = Find(key);
    if (!entry)
        return std::nullopt;
    return Text(entry->nValueBegin, entry->nValueEnd);
}

std::optional<std::pair<size_t, size_t>> PdfDictionary::ValueSpan(std::string_view key) const
{
    const Entry* entry = Find(key);
    if (!entry)
        return std::nullopt;
    return std::make_pair(entry->nValueBegin, entry->nValueEnd);
}

std::vector<PdfDictionary::RawEntry> PdfDictionary::Entries() const
{
    std::vector<RawEntry> entries;
    entries.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        entries.push_back(RawEntry{Text(entry.nKeyBegin, entry.nKeyEnd), Text(entry.nSlash, entry.nValueEnd)});
    return entries;
}

std::optional<std::string> PdfDictionary::Name(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty() || raw->front() != '/')
        return std::nullopt;
    return DecodeName(raw->substr(1));
}

std::optional<uint64_t> PdfDictionary::Integer(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw)
        return std::nullopt;
    std::string_view text = *raw;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return ParseUnsigned(text);
}

std::optional<int32_t> PdfDictionary::Reference(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw)
        return std::nullopt;
    return ReferenceNumber(*raw);
}

std::optional<std::vector<int32_t>> PdfDictionary::References(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw)
        return std::nullopt;
    return ReferenceArray(*raw);
}

std::optional<std::vector<std::string>> PdfDictionary::Names(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty())
        return std::nullopt;
    if (raw->front() == '/')
        return std::vector<std::string>{DecodeName(raw->substr(1))};
    std::optional<std::vector<std::string_view>> items = ArrayItems(*raw);
    if (!items)
        return std::nullopt;
    std::vector<std::string> names;
    for (std::string_view item : *items) {
        if (item.empty() || item.front() != '/')
            return std::nullopt;
        names.push_back(DecodeName(item.substr(1)));
    }
    return names;
}

std::optional<PdfDictionary> PdfDictionary::Dictionary(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty())
        return std::nullopt;
    std::string_view text = *raw;
    if (text.front() == '[') {
        std::optional<std::vector<std::string_view>> items = ArrayItems(text);
        if (!items || items->empty())
            return std::nullopt;
        text = items->front();
    }
    PdfDictionary dictionary;
    size_t end = 0;
    if (!dictionary.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), end))
        return std::nullopt;
    return dictionary;
}

std::vector<std::optional<PdfDictionary>> PdfDictionary::DictionaryItems(std::string_view key) const
{
    std::vector<std::optional<PdfDictionary>> dictionaries;
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty())
        return dictionaries;
    std::vector<std::string_view> items{*raw};
    if (raw->front() == '[')
        items = ArrayItems(*raw).value_or(std::vector<std::string_view>{});
    for (std::string_view item : items) {
        PdfDictionary dictionary;
        size_t end = 0;
        if (item.starts_with("<<") && dictionary.Parse(reinterpret_cast<const uint8_t*>(item.data()), item.size(), end))
            dictionaries.emplace_back(std::move(dictionary));
        else
            dictionaries.emplace_back(std::nullopt);
    }
    return dictionaries;
}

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
