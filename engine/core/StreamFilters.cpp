/*
 * Reads a dictionary's filter names in their full form and provides the decoders for hexadecimal,
 * base-85, LZW and run-length data. Each decoder clears `out`, appends to it while checking Room
 * before it grows, and stops at its end mark or at the end of the input, both of which count as
 * Complete. Malformed data gives Partial with the bytes decoded so far, and passing maxOut empties
 * `out` through TooLarge.
 */
#include "core/StreamFilters.h"

#include <array>
#include <utility>

#include "core/PdfDictionary.h"

namespace {

// The LZW code table holds at most 4096 entries: 256 bytes, clear, end of data, then strings.
constexpr size_t kLzwTableSize = 4096;
constexpr unsigned kLzwClear = 256;
constexpr unsigned kLzwEnd = 257;
constexpr unsigned kLzwFirstString = 258;

// Whether `more` bytes still fit into out within maxOut.
bool Room(const std::vector<uint8_t>& out, size_t more, size_t maxOut)
{
    // Subtracting from maxOut rather than adding to the size keeps the test from overflowing.
    return out.size() <= maxOut && more <= maxOut - out.size();
}

DecodeStatus TooLarge(std::vector<uint8_t>& out)
{
    out.clear();
    return DecodeStatus::TooLarge;
}

} // namespace

// The match is exact, and a name not in the table comes back unchanged. Names of filters that have
// no decoder here are expanded too, so that callers compare one spelling only.
std::string FullFilterName(std::string_view name)
{
    static const std::array<std::pair<std::string_view, std::string_view>, 7> kAbbreviations = {{
        {"Fl", "FlateDecode"},
        {"AHx", "ASCIIHexDecode"},
        {"A85", "ASCII85Decode"},
        {"LZW", "LZWDecode"},
        {"RL", "RunLengthDecode"},
        {"CCF", "CCITTFaxDecode"},
        {"DCT", "DCTDecode"},
    }};
    for (const auto& [abbreviation, full] : kAbbreviations) {
        if (name == abbreviation)
            return std::string(full);
    }
    return std::string(name);
}

// An absent /Filter gives an empty list, meaning the data is stored as it is. Nothing is returned
// when Names gives nothing, and DecodeStreamData takes that as Unsupported; the two cases must
// stay apart.
std::optional<std::vector<std::string>> StreamFilters(const PdfDictionary& dictionary)
{
    if (!dictionary.Raw("Filter"))
        return std::vector<std::string>{};
    std::optional<std::vector<std::string>> names = dictionary.Names("Filter");
    if (names) {
        for (std::string& name : *names)
            name = FullFilterName(name);
    }
    return names;
}

// True for the abbreviated name as well; /DecodeParms is not looked at, so a predictor may still
// apply.
bool FlateAlone(const PdfDictionary& dictionary)
{
    std::optional<std::vector<std::string>> filters = StreamFilters(dictionary);
    return filters && filters->size() == 1 && filters->front() == "FlateDecode";
}

DecodeStatus DecodeAsciiHex(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out)
{
    out.clear();
    // Holds the first digit of a pair, or -1 between pairs. "41 7>" gives 0x41 and then 0x70.
    int high = -1;
    for (size_t i = 0; i < n && in[i] != '>'; ++i) {
        if (IsPdfWhiteSpace(in[i]))
            continue;
        const int digit = HexDigitValue(in[i]);
        if (digit < 0)
            return DecodeStatus::Partial;
        if (high < 0) {
            high = digit;
            continue;
        }
        if (!Room(out, 1, maxOut))
            return TooLarge(out);
        out.push_back(static_cast<uint8_t>((high << 4) | digit));
        high = -1;
    }
    // A last digit alone stands for the high half of its byte.
    if (high >= 0) {
        if (!Room(out, 1, maxOut))
            return TooLarge(out);
        out.push_back(static_cast<uint8_t>(high << 4));
    }
    return DecodeStatus::Complete;
}

DecodeStatus DecodeAscii85(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    // Some producers keep the opening mark of the text form.
    while (i < n && IsPdfWhiteSpace(in[i]))
        ++i;
    // Both characters must be skipped: "<" is itself a valid digit and "~" would end the data at
    // once.
    if (i + 1 < n && in[i] == '<' && in[i + 1] == '~')
        i += 2;
    // Five digits can reach 85^5 - 1 = 4437053124, which does not fit in 32 bits; the wider type
    // lets flush detect that.
    uint64_t value = 0;
    int count = 0;
    // A group of `digits` characters (the rest filled with "u") gives digits - 1 bytes.
    auto flush = [&](int digits) {
        // For "8," the digits 23 and 11 make 1966, three fills of 84 make 1207983874, and its top
        // byte 0x48 is the one byte given.
        for (int k = digits; k < 5; ++k)
            value = value * 85 + 84;
        if (value > UINT32_MAX)
            return false;
        for (int k = 0; k < digits - 1; ++k)
            out.push_back(static_cast<uint8_t>(value >> (24 - 8 * k)));
        value = 0;
        count = 0;
        return true;
    };
    for (; i < n; ++i) {
        const uint8_t c = in[i];
        if (IsPdfWhiteSpace(c))
            continue;
        if (c == '~')
            break;
        // "z" stands for four zero bytes, but only between groups; inside one it fails the range
        // check below.
        if (c == 'z' && count == 0) {
            if (!Room(out, 4, maxOut))
                return TooLarge(out);
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (c < '!' || c > 'u')
            return DecodeStatus::Partial;
        value = value * 85 + (c - '!');
        if (++count == 5) {
            if (!Room(out, 4, maxOut))
                return TooLarge(out);
            if (!flush(5))
                return DecodeStatus::Partial;
        }
    }
    // One leftover digit holds less than a byte, so it cannot be decoded.
    if (count == 1)
        return DecodeStatus::Partial;
    if (count > 1) {
        if (!Room(out, 4, maxOut))
            return TooLarge(out);
        if (!flush(count))
            return DecodeStatus::Partial;
    }
    return DecodeStatus::Complete;
}

DecodeStatus DecodeLzw(const uint8_t* in, size_t n, bool earlyChange, size_t maxOut, std::vector<uint8_t>& out)
{
    out.clear();
    // Each string is its prefix's string followed by one byte; its length is kept for the copy.
    struct Entry {
        uint16_t prefix;
        uint8_t last;
        uint16_t length;
    };
    // Entries 256 and 257 stay unused, because those codes are handled before any lookup.
    std::vector<Entry> table(kLzwTableSize);
    for (unsigned c = 0; c < 256; ++c)
        table[c] = Entry{0, static_cast<uint8_t>(c), 1};
    unsigned next = kLzwFirstString;
    unsigned width = 9;
    // The code before this one, or -1 at the start and after a clear, when there is no string to
    // extend.
    int previous = -1;
    uint32_t bits = 0;
    unsigned held = 0;
    size_t i = 0;
    for (;;) {
        // Codes are packed from the high bit down. At most 11 bits are left over before a byte is
        // added, so `held` never passes 19 and the old bits shifted out of the top are no longer
        // needed.
        while (held < width && i < n) {
            bits = (bits << 8) | in[i++];
            held += 8;
        }
        if (held < width)
            return DecodeStatus::Complete;
        const unsigned code = (bits >> (held - width)) & ((1u << width) - 1);
        held -= width;
        if (code == kLzwClear) {
            next = kLzwFirstString;
            width = 9;
            previous = -1;
            continue;
        }
        if (code == kLzwEnd)
            return DecodeStatus::Complete;
        // A code may name only a string already made, or the one being made now.
        if (code > next || (code == next && previous < 0) || code >= kLzwTableSize)
            return DecodeStatus::Partial;
        // The code being made now stands for the previous string plus that string's own first
        // byte. After 65, code 258 gives "AA" and is then stored as entry 258.
        const bool pending = code == next;
        const unsigned source = pending ? static_cast<unsigned>(previous) : code;
        const size_t length = table[source].length + (pending ? 1 : 0);
        if (!Room(out, length, maxOut))
            return TooLarge(out);
        const size_t start = out.size();
        out.resize(start + length);
        unsigned walk = source;
        // The prefix links run from the last byte to the first, so the string is filled in from
        // its end.
        for (size_t k = table[source].length; k-- > 0;) {
            out[start + k] = table[walk].last;
            walk = table[walk].prefix;
        }
        if (pending)
            out.back() = out[start];
        // The new entry is the previous string plus the first byte of this one. Once the table is
        // full nothing is added, and decoding goes on with the existing entries until a clear.
        if (previous >= 0 && next < kLzwTableSize) {
            table[next] = Entry{static_cast<uint16_t>(previous), out[start],
                                static_cast<uint16_t>(table[static_cast<unsigned>(previous)].length + 1)};
            ++next;
        }
        previous = static_cast<int>(code);
        // With early change the codes grow to 10 bits when `next` reaches 511, otherwise at 512. A
        // wrong choice misreads every code after that point. The width stops at 12 bits, enough
        // for the whole table.
        const unsigned limit = next + (earlyChange ? 1u : 0u);
        if (limit >= (1u << width) && width < 12)
            ++width;
    }
}

DecodeStatus DecodeRunLength(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < n) {
        const uint8_t length = in[i++];
        // 128 marks the end of the data; whatever follows is ignored.
        if (length == 128)
            return DecodeStatus::Complete;
        if (length < 128) {
            const size_t count = size_t{length} + 1;
            // Comparing with what is left cannot wrap, since `i` never passes `n`. A literal run
            // that is cut short is dropped whole.
            if (n - i < count)
                return DecodeStatus::Partial;
            if (!Room(out, count, maxOut))
                return TooLarge(out);
            out.insert(out.end(), in + i, in + i + count);
            i += count;
        } else {
            if (i >= n)
                return DecodeStatus::Partial;
            // A length of 254 repeats the next byte 3 times, and 129 repeats it 128 times.
            const size_t count = 257 - size_t{length};
            if (!Room(out, count, maxOut))
                return TooLarge(out);
            out.insert(out.end(), count, in[i++]);
        }
    }
    return DecodeStatus::Complete;
}
