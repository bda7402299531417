/*
 * Reads PDF dictionaries and the small values found in them out of raw bytes. Parse walks the text
 * once with a lexer and keeps a copy of it plus offsets for the keys and values; nothing is
 * interpreted until a getter asks for it. The typed getters fetch the raw text of a key and then
 * check its form, so a missing key and a value of the wrong kind both come back empty. Parse has
 * to succeed before the getters find anything, and a new Parse replaces what the last one held.
 * References are reported as numbers and not followed.
 */
#include "core/PdfDictionary.h"

#include <array>

#include "core/PdfSyntax.h"

namespace {

// A whole number written with at most this many digits fits any value we read.
constexpr size_t kMaxDigits = 18;
constexpr size_t kTypicalEntries = 8;

// The whole text must be digits: "12" gives 12, while "", "12 " and "-1" give nothing. A run of 19
// digits stops at the 18th, so its end differs from the text's size and it is refused rather than
// cut; 18 digits cannot overflow 64 bits.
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
    // One leading sign is stepped over. At least one digit must follow, with a single point at
    // most: "-.5" and "4." pass, "+", "." and "1.2.3" do not.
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

// The items of an array value, each as its raw text.
std::optional<std::vector<std::string_view>> ArrayItems(std::string_view text)
{
    PdfLexer lexer(text);
    size_t begin = 0;
    if (lexer.Next(begin) != PdfToken::ArrayOpen)
        return std::nullopt;
    std::vector<std::string_view> items;
    for (;;) {
        size_t save = lexer.Pos();
        if (lexer.Next(begin) == PdfToken::ArrayClose)
            return items;
        // The token read to look for the closing bracket may be the start of an item, so the lexer
        // goes back and reads it again as a whole value, nested brackets included.
        lexer.Seek(save);
        size_t end = 0;
        if (!lexer.Value(begin, end))
            return std::nullopt;
        items.push_back(text.substr(begin, end - begin));
    }
}

} // namespace

// Takes the leading digits of a text that ends in R: "12 0 R" gives 12, and a bare "R" has no
// digits and gives nothing. The range check keeps the cast from losing bits.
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
    // An item that is no reference becomes 0, a number ReferenceNumber never returns, so the
    // positions still match those in the array.
    for (std::string_view item : *items)
        numbers.push_back(ReferenceNumber(item).value_or(0));
    return numbers;
}

bool IsOneWholeObject(const uint8_t* bytes, size_t n)
{
    PdfLexer lexer(bytes, n);
    size_t begin = 0;
    size_t end = 0;
    // Anything but the end after the first value means that the bytes hold more than one object.
    if (!lexer.Value(begin, end) || lexer.Next(begin) != PdfToken::End)
        return false;
    // Garbage that happens to keep to the brackets still shows in its words.
    PdfLexer words(bytes, n);
    for (PdfToken token = words.Next(begin); token != PdfToken::End; token = words.Next(begin)) {
        if (token == PdfToken::Word && !IsObjectWord(TextOf(bytes, begin, words.Pos())))
            return false;
    }
    return true;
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
    PdfLexer lexer(bytes, n);
    size_t begin = 0;
    // The opening brackets must be the very first bytes. Offsets then count from the start of the
    // caller's bytes and fit the copied text unchanged.
    if (lexer.Next(begin) != PdfToken::DictOpen || begin != 0)
        return false;
    for (;;) {
        PdfToken token = lexer.Next(begin);
        if (token == PdfToken::DictClose) {
            end = lexer.Pos();
            m_text.reserve(end + escapedKeys.size());
            // The copy stops at the closing brackets, and the decoded keys go right behind it.
            // With end at 40, a first decoded key "Type" marked 0 to 4 is moved to 40 to 44. It
            // has to wait until here because end is not known earlier.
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
        // Running out of bytes before the closing brackets also lands here, so a cut dictionary
        // leaves no entries and end is not set.
        if (token != PdfToken::Name) {
            m_entries.clear();
            return false;
        }
        size_t keyBegin = begin + 1;
        size_t keyEnd = lexer.Pos();
        std::string_view rawKey = TextOf(bytes, keyBegin, keyEnd);
        // A key with escapes is decoded once here, so that lookups can compare plain text. Other
        // keys need no second copy and point into the dictionary's text.
        if (rawKey.find('#') != std::string_view::npos) {
            keyBegin = kEscapedKey + escapedKeys.size();
            escapedKeys += DecodedPdfName(rawKey);
            keyEnd = kEscapedKey + escapedKeys.size();
        }
        if (!lexer.Value(valueBegin, valueEnd)) {
            m_entries.clear();
            return false;
        }
        m_entries.push_back(Entry{begin, keyBegin, keyEnd, valueBegin, valueEnd});
    }
}

// With a duplicate key the first entry wins.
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

// The offsets also hold in the bytes given to Parse, so a caller can use them to find the value
// there.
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
    // The second text runs from the key's slash to the end of the value, which keeps the key's
    // original spelling next to its decoded form. Duplicate keys are all listed.
    for (const Entry& entry : m_entries)
        entries.push_back(RawEntry{Text(entry.nKeyBegin, entry.nKeyEnd), Text(entry.nSlash, entry.nValueEnd)});
    return entries;
}

std::optional<std::string> PdfDictionary::Name(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty() || raw->front() != '/')
        return std::nullopt;
    return DecodedPdfName(raw->substr(1));
}

// Accepts "7" and "+7"; a negative number, a real such as "7.0" or a reference gives nothing.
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

// The value must be an array; a single reference outside brackets gives nothing.
std::optional<std::vector<int32_t>> PdfDictionary::References(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw)
        return std::nullopt;
    return ReferenceArray(*raw);
}

// A single name counts as a list of one. One item that is not a name voids the whole list, while
// an empty array gives an empty list.
std::optional<std::vector<std::string>> PdfDictionary::Names(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty())
        return std::nullopt;
    if (raw->front() == '/')
        return std::vector<std::string>{DecodedPdfName(raw->substr(1))};
    std::optional<std::vector<std::string_view>> items = ArrayItems(*raw);
    if (!items)
        return std::nullopt;
    std::vector<std::string> names;
    for (std::string_view item : *items) {
        if (item.empty() || item.front() != '/')
            return std::nullopt;
        names.push_back(DecodedPdfName(item.substr(1)));
    }
    return names;
}

std::optional<PdfDictionary> PdfDictionary::Dictionary(std::string_view key) const
{
    std::optional<std::string_view> raw = Raw(key);
    if (!raw || raw->empty())
        return std::nullopt;
    std::string_view text = *raw;
    // Of an array, the first item alone is used, and an empty array gives nothing.
    if (text.front() == '[') {
        std::optional<std::vector<std::string_view>> items = ArrayItems(text);
        if (!items || items->empty())
            return std::nullopt;
        text = items->front();
    }
    PdfDictionary dictionary;
    size_t end = 0;
    // Parse copies the text it reads, so the result does not depend on this dictionary staying
    // alive.
    if (!dictionary.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), end))
        return std::nullopt;
    return dictionary;
}

// A value outside an array counts as one item. Items that are no dictionary, such as null or a
// reference, stay as empty places, so an index here matches the index in the array.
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
