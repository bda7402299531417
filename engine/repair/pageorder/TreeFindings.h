#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the new catalog and trailer carry over from the source: the catalog's entries beside
// /Type and /Pages (each on a line of its own, strings readable in the new catalog), and the
// document information dictionary to name (0: none).
struct DocumentParts {
    std::string catalogEntries;
    int64_t nInfo = 0;
    // The source catalog the entries come from (0: none was found).
    int64_t nSourceCatalog = 0;
};

// What the thread beside the copy works out: the order of the pages, and the document parts.
struct TreeFindings {
    std::vector<int64_t> order;
    // Of the pages in order, those whose content streams were lost: the source's own tree names
    // them, so they keep their place, with an empty content.
    uint64_t nPagesLostContent = 0;
    DocumentParts parts;
};
