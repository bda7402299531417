#include "repair/RecordReaders.h"

#include "core/PdfSyntax.h"
#include "repair/ObjectNumbers.h"

namespace {

// A page-tree node or page dictionary is read up to this long: a flat tree of a hundred
// thousand pages fits.
constexpr uint64_t kMaxNodeBytes = 4 * 1024 * 1024;
// The object's header line is read up to this long before its dictionary.
constexpr size_t kMaxHeaderBytes = 1100;

} // namespace

bool IsPageTreeNode(const PdfDictionary& dictionary)
{
    return dictionary.Raw("Kids") || dictionary.Name("Type") == "Pages";
}

bool IsTreeOrFieldNode(const PdfDictionary& dictionary)
{
    for (std::string_view key : {"Names", "Nums", "Limits", "T", "FT"}) {
        if (dictionary.Raw(key))
            return true;
    }
    return false;
}

bool ReadObjectDictionary(const ScanFindings& found, const ObjectIndex& index, int64_t number,
                          PdfDictionary& dictionary, SourceReader& reader)
{
    std::vector<uint8_t> bytes;
    return ReadNewestObject(found, index, number, bytes, reader) && ParseObjectDictionary(bytes, dictionary);
}

// The bytes of the newest recorded version of object `number`, its header line first. False
// when no version was recorded or it is too long for a tree node or page.
bool ReadNewestObject(const ScanFindings& found, const ObjectIndex& index, int64_t number, std::vector<uint8_t>& bytes,
                      SourceReader& reader)
{
    auto [first, last] = index.RecordsOfNumber(number);
    return first != last && ReadRecordBytes(found.objects[index.recordsByNumber[first].nIndex], bytes, reader);
}

// The bytes of one recorded object, unless it is too long for a tree node, page or catalog.
bool ReadRecordBytes(const ObjectRecord& record, std::vector<uint8_t>& bytes, SourceReader& reader)
{
    if (record.nEnd <= record.nStart || record.nEnd - record.nStart > kMaxNodeBytes)
        return false;
    bytes.resize(static_cast<size_t>(record.nEnd - record.nStart));
    reader.Read(record.nStart, bytes.data(), bytes.size());
    return true;
}

std::optional<size_t> ParseObjectDictionary(const std::vector<uint8_t>& bytes, PdfDictionary& dictionary)
{
    // Past white space and comments up to the dictionary.
    std::optional<size_t> p = ObjectBodyStart(bytes.data(), bytes.size(), "obj", kMaxHeaderBytes, true);
    size_t end = 0;
    if (!p || !dictionary.Parse(bytes.data() + *p, bytes.size() - *p, end))
        return std::nullopt;
    return p;
}

int64_t InfoNamedByTrailers(const ScanFindings& found, const ObjectIndex& index)
{
    for (const TrailerRecord& trailer : found.trailers) {
        if (IsSaneNumber(trailer.nInfo) && index.IsRecorded(trailer.nInfo))
            return trailer.nInfo;
    }
    return 0;
}

std::string MovedStrings(const std::optional<StandardSecurity>& security, int64_t from, int64_t to,
                         std::string_view text)
{
    if (!security || from == to || !IsSaneNumber(from) || !IsSaneNumber(to))
        return std::string(text);
    return security->MoveStrings(static_cast<int32_t>(from), static_cast<int32_t>(to), text);
}
