#include <algorithm>
#include <string_view>

#include "core/PdfDictionary.h"
#include "repair/ObjectNumbers.h"
#include "repair/RecordReaders.h"
#include "repair/pageorder/PageOrderStage.h"

namespace {

// The objects the search reads are at most this long: the dictionaries it looks for are small.
constexpr uint64_t kMaxSearchedBytes = 64 * 1024;
constexpr size_t kSearchCheckStride = 4096;

bool Holds(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

bool IsCatalog(const PdfDictionary& dictionary)
{
    std::optional<std::string> type = dictionary.Name("Type");
    return type ? *type == "Catalog" : dictionary.Raw("Pages").has_value();
}

bool IsOutlineRoot(const PdfDictionary& dictionary)
{
    return dictionary.Name("Type") == "Outlines" && dictionary.Raw("First");
}

// A form's dictionary lists its fields; a page, a node or a catalog is none.
bool IsFormDictionary(const PdfDictionary& dictionary)
{
    std::optional<std::string> type = dictionary.Name("Type");
    return dictionary.Raw("Fields") && (!type || (*type != "Page" && *type != "Pages" && *type != "Catalog"));
}

} // namespace

// What the new catalog and trailer carry over: the source catalog's entries, and the document
// information the trailers name. A catalog neither the trailer nor the scan names (its /Type
// too far from its "<<") and what a lost catalog linked (the outline and the form) are searched
// for among the objects; information no trailer names, by the copy (IsDocumentInformationAt).
DocumentParts PageOrderStage::FindDocumentParts()
{
    DocumentParts parts;
    for (int64_t number :
         {static_cast<int64_t>(m_found.trailers.front().nRoot), static_cast<int64_t>(m_found.nCatalogObject)}) {
        if (parts.nSourceCatalog == 0 && CatalogEntries(number, parts.catalogEntries))
            parts.nSourceCatalog = number;
    }
    parts.nInfo = InfoNamedByTrailers(m_found, m_index);
    SearchedParts searched;
    if (parts.nSourceCatalog == 0)
        SearchDocumentParts(searched);
    if (parts.nSourceCatalog == 0 && searched.nCatalog != 0 && CatalogEntries(searched.nCatalog, parts.catalogEntries))
        parts.nSourceCatalog = searched.nCatalog;
    if (parts.nSourceCatalog != 0)
        return parts;
    if (searched.nOutlines != 0)
        parts.catalogEntries += "\n/Outlines " + FormatDecimal(static_cast<uint64_t>(searched.nOutlines)) + " 0 R";
    if (searched.nForm != 0)
        parts.catalogEntries += "\n/AcroForm " + FormatDecimal(static_cast<uint64_t>(searched.nForm)) + " 0 R";
    return parts;
}

// The entries of catalog `number` (its newest version) but /Type and /Pages, each after a line
// end, as they stand. False when it reads as no catalog.
bool PageOrderStage::CatalogEntries(int64_t number, std::string& entries)
{
    PdfDictionary dictionary;
    if (!IsSaneNumber(number) || !ReadObjectDictionary(m_found, m_index, number, dictionary, m_treeSource)
        || !IsCatalog(dictionary))
        return false;
    const int64_t target = m_nNewCatalog;
    for (const PdfDictionary::RawEntry& entry : dictionary.Entries()) {
        if (entry.key == "Type" || entry.key == "Pages")
            continue;
        entries += '\n';
        entries += MovedStrings(m_found.security, number, target, entry.text);
    }
    return true;
}

// The newest catalog, outline root and form dictionary among the objects, for a document whose
// catalog is not named. Only the newest version of a number counts.
void PageOrderStage::SearchDocumentParts(SearchedParts& found)
{
    struct Wanted {
        int64_t* number;
        bool (*matches)(const PdfDictionary&);
        bool (*mayMatch)(std::string_view);
    };
    std::vector<Wanted> wanted = {
        {&found.nCatalog, IsCatalog, [](std::string_view text) { return Holds(text, "Catalog"); }},
        {&found.nOutlines, IsOutlineRoot, [](std::string_view text) { return Holds(text, "/Outlines"); }},
        {&found.nForm, IsFormDictionary, [](std::string_view text) { return Holds(text, "/Fields"); }},
    };
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < m_found.objects.size() && !wanted.empty(); ++index) {
        if (index % kSearchCheckStride == 0)
            CheckPoint();
        const ObjectRecord& record = m_found.objects[index];
        if (!IsSaneNumber(record.nNumber) || record.nEnd <= record.nStart
            || record.nEnd - record.nStart > kMaxSearchedBytes)
            continue;
        bytes.resize(static_cast<size_t>(record.nEnd - record.nStart));
        m_treeSource.Read(record.nStart, bytes.data(), bytes.size());
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (std::none_of(wanted.begin(), wanted.end(), [text](const Wanted& w) { return w.mayMatch(text); }))
            continue;
        auto [first, last] = m_index.RecordsOfNumber(record.nNumber);
        PdfDictionary dictionary;
        if (first == last || m_index.recordsByNumber[first].nIndex != index
            || !ParseObjectDictionary(bytes, dictionary))
            continue;
        std::erase_if(wanted, [&](const Wanted& w) {
            if (!w.mayMatch(text) || !w.matches(dictionary))
                return false;
            *w.number = record.nNumber;
            return true;
        });
    }
}
