#include <string_view>
#include <vector>

#include "core/PdfDictionary.h"
#include "repair/PDF_Repair.h"

namespace {

bool HoldsString(const PdfDictionary& dictionary, std::string_view key)
{
    std::optional<std::string_view> raw = dictionary.Raw(key);
    return raw && !raw->empty() && (raw->front() == '(' || (raw->front() == '<' && raw->substr(0, 2) != "<<"));
}

// Untyped, in no tree, no annotation and no outline (an outline item has a /Title too, and some
// producers leave out its /Parent), and holding one of the usual entries as a string, or two of
// them as strings or references (some producers keep each value in an object of its own).
bool IsDocumentInformation(const PdfDictionary& dictionary)
{
    for (std::string_view key : {"Type", "Parent", "Subtype", "Prev", "Next", "First", "Last", "Dest", "A"}) {
        if (dictionary.Raw(key))
            return false;
    }
    int referenced = 0;
    for (std::string_view key : {"Producer", "Creator", "CreationDate", "ModDate", "Title", "Author"}) {
        if (HoldsString(dictionary, key))
            return true;
        if (dictionary.Reference(key))
            ++referenced;
    }
    return referenced >= 2;
}

// One pass over the names of an object's text: most objects hold none of these keys.
bool MayBeDocumentInformation(std::string_view text)
{
    for (size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
        const std::string_view name = text.substr(at + 1, 8);
        if (name.starts_with("Producer") || name.starts_with("Creat") || name.starts_with("Title")
            || name.starts_with("Author"))
            return true;
    }
    return false;
}

} // namespace

// Whether object m_found.objects[index], whose bytes the copy just read, is the newest document
// information dictionary so far (m_found.objects is newest first). Only the newest version of a
// number counts: it is the one the new cross-reference table names.
bool PDF_Repair::IsDocumentInformationAt(size_t index, const uint8_t* bytes, size_t n)
{
    const ObjectRecord& record = m_found.objects[index];
    if (!IsSaneNumber(record.nNumber)
        || !MayBeDocumentInformation(std::string_view(reinterpret_cast<const char*>(bytes), n)))
        return false;
    auto [first, last] = m_index.RecordsOfNumber(record.nNumber);
    PdfDictionary dictionary;
    return first != last && m_index.recordsByNumber[first].nIndex == index
           && ParseObjectDictionary(std::vector<uint8_t>(bytes, bytes + n), dictionary)
           && IsDocumentInformation(dictionary);
}
