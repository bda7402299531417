#include <algorithm>

#include "repair/ObjectStreams.h"
#include "repair/PDF_Repair.h"

// What the object streams gave goes where each stream stood in the source: its objects into
// m_found.objects in place of the stream's own record, its pages, /Kids references, page-tree holder
// and catalog among those the scan found before and after it. Cross-reference streams leave
// m_found.objects: their offsets would be stale in any output.
void PDF_Repair::PlaceRecovered(const std::vector<MarkedStream>& streams,
                                const std::vector<RecoveredObjects>& recovered)
{
    PlaceObjects(streams, recovered);
    PlacePages(streams, recovered);
    PlaceKids(streams, recovered);
    PlaceTreeRootAndCatalog(streams, recovered);
}

void PDF_Repair::PlaceObjects(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered)
{
    // In place of the stream's record, or, for a stream that no endobj closed, before the
    // first record that is older than it.
    struct Placement {
        size_t index;
        bool bReplaces;
        size_t stream;
    };
    std::vector<Placement> placements;
    for (size_t i = 0; i < streams.size(); ++i) {
        bool expanded = !recovered[i].objects.empty();
        if (streams[i].nRecord != MarkedStream::kNoRecord && (expanded || streams[i].bXref))
            placements.push_back(Placement{streams[i].nRecord, true, i});
        else if (expanded)
            placements.push_back(Placement{RecordsNewerThan(streams[i].mark.nLineStart), false, i});
    }
    if (placements.empty())
        return;
    // At one index, the streams put before the record come first, the newer of them first.
    std::sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
        if (a.index != b.index)
            return a.index < b.index;
        if (a.bReplaces != b.bReplaces)
            return b.bReplaces;
        return a.stream > b.stream;
    });

    ObjectRecords objects(m_found.objects.get_allocator());
    size_t k = 0;
    for (size_t index = 0; index <= m_found.objects.size(); ++index) {
        CheckPoint();
        bool replaced = false;
        for (; k < placements.size() && placements[k].index == index; ++k) {
            // Later in a stream counts as newer.
            const std::vector<ObjectRecord>& contained = recovered[placements[k].stream].objects;
            objects.insert(objects.end(), contained.rbegin(), contained.rend());
            replaced = replaced || placements[k].bReplaces;
        }
        if (index < m_found.objects.size() && !replaced)
            objects.push_back(m_found.objects[index]);
    }
    m_found.objects.swap(objects);
}

// m_found.pages is in the order found: a stream's pages go after those found before its mark.
void PDF_Repair::PlacePages(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered)
{
    if (std::all_of(recovered.begin(), recovered.end(), [](const RecoveredObjects& r) { return r.pages.empty(); }))
        return;
    std::vector<PageRecord> pages;
    size_t next = 0;
    for (size_t i = 0; i < streams.size(); ++i) {
        size_t at = streams[i].mark.nPages;
        pages.insert(pages.end(), m_found.pages.begin() + static_cast<std::ptrdiff_t>(next),
                     m_found.pages.begin() + static_cast<std::ptrdiff_t>(at));
        pages.insert(pages.end(), recovered[i].pages.begin(), recovered[i].pages.end());
        next = at;
    }
    pages.insert(pages.end(), m_found.pages.begin() + static_cast<std::ptrdiff_t>(next), m_found.pages.end());
    m_found.pages.swap(pages);
}

// m_found.kids is newest first: a stream's references go after those found after its mark.
void PDF_Repair::PlaceKids(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered)
{
    if (std::all_of(recovered.begin(), recovered.end(), [](const RecoveredObjects& r) { return r.kids.empty(); }))
        return;
    const size_t total = m_found.kids.size();
    KidRecords kids(m_found.kids.get_allocator());
    size_t next = 0;
    for (size_t i = streams.size(); i-- > 0;) {
        size_t at = total - streams[i].mark.nKids;
        kids.insert(kids.end(), m_found.kids.begin() + static_cast<std::ptrdiff_t>(next),
                    m_found.kids.begin() + static_cast<std::ptrdiff_t>(at));
        kids.insert(kids.end(), recovered[i].kids.begin(), recovered[i].kids.end());
        next = at;
    }
    kids.insert(kids.end(), m_found.kids.begin() + static_cast<std::ptrdiff_t>(next), m_found.kids.end());
    m_found.kids.swap(kids);
}

// The holder of the last /Kids array and the last catalog, in file order: what a stream gave
// counts unless the scan found another one after that stream.
void PDF_Repair::PlaceTreeRootAndCatalog(const std::vector<MarkedStream>& streams,
                                         const std::vector<RecoveredObjects>& recovered)
{
    auto latest = [&](int32_t found, int32_t StreamMark::*atMark, std::optional<int32_t> RecoveredObjects::*inStream) {
        for (size_t i = streams.size(); i-- > 0;) {
            if (streams[i].mark.*atMark != found)
                return found;
            if (recovered[i].*inStream)
                return *(recovered[i].*inStream);
        }
        return found;
    };
    m_found.nTreeRootObject = latest(m_found.nTreeRootObject, &StreamMark::nTreeRoot, &RecoveredObjects::treeRoot);
    m_found.nCatalogObject = latest(m_found.nCatalogObject, &StreamMark::nCatalog, &RecoveredObjects::catalog);
}
