#include <algorithm>
#include <string_view>

#include "core/PdfDictionary.h"
#include "repair/PageOrderTask.h"

namespace {

// The objects the search reads are at most this long: the dictionaries it looks for are small.
constexpr uint64_t kMaxSearchedBytes = 64 * 1024;
constexpr size_t kSearchCheckStride = 4096;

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
DocumentParts PDF_Repair::PageOrderTask::FindDocumentParts()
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
bool PDF_Repair::PageOrderTask::CatalogEntries(int64_t number, std::string& entries)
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

// The /Info of the trailer in effect, else of the newest trailer that names one still there.
int64_t PDF_Repair::InfoNamedByTrailers(const ScanFindings& found, const ObjectIndex& index)
{
    for (const TrailerRecord& trailer : found.trailers) {
        if (IsSaneNumber(trailer.nInfo) && index.IsRecorded(trailer.nInfo))
            return trailer.nInfo;
    }
    return 0;
}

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

// The newest catalog, outline root and form dictionary among the objects, for a document whose
// catalog is not named. Only the newest version of a number counts.
void PDF_Repair::PageOrderTask::SearchDocumentParts(SearchedParts& found)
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
