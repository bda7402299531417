#include <algorithm>
#include <cstring>
#include <optional>

#include "FuzzTargets.h"
#include "core/ObjectStreamIndex.h"
#include "core/PdfDictionary.h"
#include "core/StreamDecode.h"

namespace {

// What an object stream may decode to in these targets: enough to pass the limits of small
// inputs, little enough to keep each run fast.
constexpr size_t kMaxDecoded = size_t{1} << 22;
// The keys the engine asks of stream dictionaries.
const char* const kKeys[] = {"Type", "N", "First", "Filter", "DecodeParms", "Size", "Root", "Encrypt", "ID", "Length"};

// Asks a dictionary every question the engine asks, checking the answers that have rules.
std::string AskEverything(const PdfDictionary& dictionary)
{
    for (const char* key : kKeys) {
        dictionary.Raw(key);
        std::optional<std::string> name = dictionary.Name(key);
        if (dictionary.Raw(key) == std::nullopt && (name || dictionary.Integer(key) || dictionary.Names(key)))
            return std::string("a value without its key ") + key;
        std::optional<int32_t> reference = dictionary.Reference(key);
        if (reference && *reference < 1)
            return std::string("a reference below 1 for ") + key;
        if (std::optional<PdfDictionary> inner = dictionary.Dictionary(key)) {
            for (const char* innerKey : kKeys)
                inner->Raw(innerKey);
        }
    }
    return "";
}

} // namespace

std::string FuzzStreamDictionary(const uint8_t* data, size_t size)
{
    PdfDictionary dictionary;
    size_t end = 0;
    if (!dictionary.Parse(data, size, end))
        return dictionary.Raw("Type") ? "a failed parse left entries" : "";
    if (end > size || end < 4 || std::memcmp(data + end - 2, ">>", 2) != 0)
        return "the dictionary's end is not after a \">>\"";
    return AskEverything(dictionary);
}

// A dictionary, "stream" and its line end, then the data: decoded as the dictionary says and
// sliced by its /N and /First, as for an object stream.
std::string FuzzObjectStream(const uint8_t* data, size_t size)
{
    PdfDictionary dictionary;
    size_t end = 0;
    if (!dictionary.Parse(data, size, end))
        return "";
    // White space, "stream" and its line end, as in a file.
    size_t p = end;
    while (p < size && IsPdfWhiteSpace(data[p]))
        ++p;
    if (size - p >= 6 && std::memcmp(data + p, "stream", 6) == 0) {
        p += 6;
        if (p < size && data[p] == '\r')
            ++p;
        if (p < size && data[p] == '\n')
            ++p;
    }
    const uint8_t* streamData = data + p;
    const size_t n = size - p;
    std::vector<uint8_t> decoded;
    DecodeStatus status = DecodeStreamData(dictionary, streamData, n, kMaxDecoded, decoded);
    if (decoded.size() > kMaxDecoded)
        return "decoded past the limit";
    if (status != DecodeStatus::Complete && status != DecodeStatus::Partial)
        return decoded.empty() ? "" : "bytes kept from data that was refused";

    const uint64_t count = dictionary.Integer("N").value_or(0);
    const uint64_t first = dictionary.Integer("First").value_or(0);
    std::vector<ContainedSlice> slices =
        SliceObjectStream(decoded.data(), decoded.size(), status == DecodeStatus::Complete, count, first, count);
    if (slices.size() > count)
        return "more objects than /N";
    size_t taken = 0;
    for (const ContainedSlice& slice : slices) {
        if (slice.nNumber < 1 || slice.nBegin < first || slice.nBegin >= slice.nEnd || slice.nEnd > decoded.size())
            return "an object outside the stream's data";
        if (std::all_of(decoded.begin() + static_cast<std::ptrdiff_t>(slice.nBegin),
                        decoded.begin() + static_cast<std::ptrdiff_t>(slice.nEnd), IsPdfWhiteSpace))
            return "an object of white space alone";
        taken += slice.nEnd - slice.nBegin;
    }
    // Objects that share an offset must not copy more than the data holds.
    if (taken > decoded.size())
        return "objects larger together than the data";
    return "";
}
