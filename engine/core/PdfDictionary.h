#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/PdfLexer.h"

// One PDF dictionary read from raw bytes, enough of the syntax to read stream dictionaries:
// names (with #xx escapes), numbers, references, strings, arrays and nested dictionaries,
// comments. Values are kept as their raw text; nested arrays and dictionaries whole.
class PdfDictionary {
public:
    // Reads the dictionary whose "<<" is at bytes[0]. Returns false, leaving no entries, when
    // it does not close within the n bytes or is not well formed; otherwise `end` receives the
    // offset just past its ">>".
    bool Parse(const uint8_t* bytes, size_t n, size_t& end);

    // The raw value text of key (given without its "/"), or nothing when the key is absent.
    std::optional<std::string_view> Raw(std::string_view key) const;
    // A name value without its "/", escapes decoded.
    std::optional<std::string> Name(std::string_view key) const;
    // A direct integer of 0 or more; references and other values give nothing.
    std::optional<uint64_t> Integer(std::string_view key) const;
    // The object number of a reference value "12 0 R", when it is 1 or more.
    std::optional<int32_t> Reference(std::string_view key) const;
    // The object numbers of an array value's items, in order; an item that is not a reference
    // gives 0, which names no object. Nothing when the value is not an array.
    std::optional<std::vector<int32_t>> References(std::string_view key) const;
    // A name, or the names of an array that holds only names ("/A" or "[/A /B]").
    std::optional<std::vector<std::string>> Names(std::string_view key) const;
    // A dictionary value, or the first item of an array value when that is a dictionary.
    std::optional<PdfDictionary> Dictionary(std::string_view key) const;
    // The items of an array value that are dictionaries, in place (nothing for any other item,
    // such as null); a dictionary value alone is the one item. Empty when the key is absent.
    std::vector<std::optional<PdfDictionary>> DictionaryItems(std::string_view key) const;
    // Where the raw value of key lies in the bytes given to Parse: [first, second).
    std::optional<std::pair<size_t, size_t>> ValueSpan(std::string_view key) const;

    // One entry as it stands: its key decoded, and its raw text from the "/" of the key to the
    // end of the value.
    struct RawEntry {
        std::string_view key;
        std::string_view text;
    };
    // The entries in the order they were written.
    std::vector<RawEntry> Entries() const;

private:
    // Keys and values lie in m_text, as offsets (a copied dictionary stays whole): values
    // within the dictionary's own bytes, keys there too unless they held #xx escapes, whose
    // decoded text follows those bytes.
    struct Entry {
        size_t nSlash;
        size_t nKeyBegin;
        size_t nKeyEnd;
        size_t nValueBegin;
        size_t nValueEnd;
    };
    std::string_view Text(size_t begin, size_t end) const
    {
        return std::string_view(m_text).substr(begin, end - begin);
    }
    const Entry* Find(std::string_view key) const;
    std::vector<Entry> m_entries;
    std::string m_text;
};

// The object numbers of the items of the array that opens `text` (with "[" first), as
// PdfDictionary::References gives them; nothing when the array does not read whole.
std::optional<std::vector<int32_t>> ReferenceArray(std::string_view text);

// The object number of a reference value "12 0 R", when it is 1 or more.
std::optional<int32_t> ReferenceNumber(std::string_view raw);

// True when the bytes hold exactly one PDF object (white space and comments aside), with its
// arrays and dictionaries closed in the right order and its strings closed.
bool IsOneWholeObject(const uint8_t* bytes, size_t n);
