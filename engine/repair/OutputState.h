#pragma once

#include <cstdint>
#include <vector>

#include "repair/AddedParts.h"

// Where one copied object starts in the output. nNumber is the object's number, which the
// numbered cross-reference table needs.
struct XrefEntry {
    uint64_t nOffset;
    char chType;
    int64_t nNumber;
};

// What the job has written so far. The writers (OutputWriter, XrefWriter, PageTree), the copy
// (ObjectCopy) and the parts the job adds (LostParts, StandInFonts, PagesFromContent) fill it;
// the cross-reference section and the trailer read it, and the job's accessors report its counts.
// The page order beside the copy never reads it.
struct OutputState {
    std::vector<XrefEntry> xref; // in write order
    // The number of the new page-tree root.
    uint64_t nPagesObject = 0;
    uint64_t nXrefCount = 0;
    uint64_t nStartXref = 0;
    // Where the writers put the page-tree root and the catalog, for the numbered table.
    uint64_t nPagesOffset = 0;
    uint64_t nCatalogOffset = 0;
    // One above the highest number of the numbered table: the trailer's /Size.
    uint64_t nTableSize = 0;
    // What the job writes of its own where parts of pages were lost.
    AddedParts added;
    uint64_t nPagesListed = 0;
    uint64_t nStreamsMended = 0;
    uint64_t nDictionariesMended = 0;
    // Damaged bytes of mended streams set back to their original values.
    uint64_t nBytesFoundAgain = 0;
    uint64_t nPagesFromContent = 0;
    uint64_t nPagesLostContent = 0;
    uint64_t nFontsReplaced = 0;
};
