#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SourceFile.h"
#include "core/SourceReader.h"
#include "repair/ObjectIndex.h"
#include "repair/ScanFindings.h"
#include "repair/StopRequests.h"
#include "repair/pageorder/TreeFindings.h"

// The page order, worked out on a thread beside the copy: the order of the pages (the source's
// own page tree, walked) and the document parts the new catalog and trailer carry over. It reads
// the scan's findings and the index, which nobody changes while it runs, through a reader of its
// own that shares the decoded area of the copy's reader; the copy's state and the output are out
// of its reach. Run fills TreeFindings, which the copy takes once every object is copied.
class PageOrderStage {
public:
    // newCatalog: the number the new catalog takes (strings moved into it take its key). The
    // source is read from `file` as far as the job's reader reads it, and the objects of object
    // streams from that reader's decoded area.
    PageOrderStage(const ScanFindings& found, const ObjectIndex& index, int64_t newCatalog, const SourceFile& file,
                   const SourceReader& jobReader, StopRequests stop);

    TreeFindings Run();

private:
    // PageTreeWalk.cpp
    enum class TreeObject { Missing, Leaf, Node };
    std::vector<int64_t> PageOrder(int64_t foundCatalog, uint64_t& lostContent);
    bool WalkPageTree(int64_t foundCatalog, std::vector<int64_t>& leaves, bool& damaged);
    TreeObject ReadTreeObject(int64_t number, std::vector<int32_t>& kids, bool& intact);
    bool IsPageTreeNodeObject(int64_t number);
    bool IsPageDictionary(int64_t number);
    bool MayBePage(int64_t number);
    void CheckPoint() const { m_stop.CheckPoint(); }

    // PageAdmission.cpp
    uint64_t PassingVersions(int64_t number);
    bool ContentsPresent(uint64_t start, uint64_t end);

    // DocumentParts.cpp
    DocumentParts FindDocumentParts();
    bool CatalogEntries(int64_t number, std::string& entries);
    struct SearchedParts {
        int64_t nCatalog = 0;
        int64_t nOutlines = 0;
        int64_t nForm = 0;
    };
    void SearchDocumentParts(SearchedParts& found);

    const ScanFindings& m_found;
    const ObjectIndex& m_index;
    const int64_t m_nNewCatalog;
    // A reader of its own: the copy reads through the job's on the other thread.
    SourceReader m_treeSource;
    const StopRequests m_stop;
    // At the first of each number's run in the index, how many of its records pass the
    // admission test (-1: not yet known).
    std::vector<int32_t> m_passingVersions;
};
