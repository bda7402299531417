#include <algorithm>
#include <vector>

#include "core/PdfDictionary.h"
#include "repair/PDF_Repair.h"

// Whether catalog `number` leads to pages that exist: its /Pages names a page-tree node whose
// /Kids name recorded objects. Readers that rebuild a file trust a catalog only so far.
bool PDF_Repair::LeadsToPages(int64_t number)
{
    PdfDictionary catalog;
    PdfDictionary node;
    if (!IsSaneNumber(number) || !ReadObjectDictionary(m_found, m_index, number, catalog, m_source))
        return false;
    std::optional<int32_t> pages = catalog.Reference("Pages");
    if (!pages || !ReadObjectDictionary(m_found, m_index, *pages, node, m_source) || !IsPageTreeNode(node))
        return false;
    std::optional<std::vector<int32_t>> kids = node.References("Kids");
    return kids && std::any_of(kids->begin(), kids->end(), [this](int32_t kid) {
               return kid > 0 && m_index.IsRecorded(kid);
           });
}

// The trailer in effect names the catalog whose pages exist: its own when that one leads to
// pages, else the catalog the scan found when that one does (the page order walks the same).
// Either was taken by its place in the file: the newest trailer's, or the last one found.
// A /Root that names another object (a page, a font) names no catalog: that object is copied,
// and the new catalog takes a number that no recorded object uses.
void PDF_Repair::SettleCatalog()
{
    TrailerRecord& trailer = TrailerInEffect();
    if (m_found.nCatalogObject != trailer.nRoot && !LeadsToPages(trailer.nRoot) && LeadsToPages(m_found.nCatalogObject))
        trailer.nRoot = m_found.nCatalogObject;
    if (NamesOtherObject(trailer.nRoot))
        trailer.nRoot = 0;
}

// Whether the newest recorded version of object `number` is something other than a catalog: a
// page the scan found, or a dictionary of another /Type. One that does not read stays what the
// trailer says it is.
bool PDF_Repair::NamesOtherObject(int64_t number)
{
    if (std::any_of(m_found.pages.begin(), m_found.pages.end(),
                    [number](const PageRecord& page) { return page.nNumber == number; }))
        return true;
    PdfDictionary dictionary;
    if (!IsSaneNumber(number) || !ReadObjectDictionary(m_found, m_index, number, dictionary, m_source))
        return false;
    std::optional<std::string> type = dictionary.Name("Type");
    return type && *type != "Catalog";
}

// The catalogs the trailers and the scan name that are not the one in use and whose newest
// version reads as a catalog, sorted: nothing of them is copied, so that no reader takes one
// for the document's.
std::vector<int64_t> PDF_Repair::CatalogsOutOfUse()
{
    const int64_t inUse = TrailerInEffect().nRoot;
    std::vector<int64_t> numbers(m_found.catalogs.begin(), m_found.catalogs.end());
    for (const TrailerRecord& trailer : m_found.trailers)
        numbers.push_back(trailer.nRoot);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::erase_if(numbers, [&](int64_t number) {
        PdfDictionary dictionary;
        return number == inUse || !IsSaneNumber(number)
               || !ReadObjectDictionary(m_found, m_index, number, dictionary, m_source)
               || dictionary.Name("Type") != "Catalog";
    });
    return numbers;
}
