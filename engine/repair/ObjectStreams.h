#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "core/PdfDictionary.h"
#include "repair/ScanFindings.h"

// Opens the decoded area: every look-back that the record tests make stops here at the latest.
constexpr std::string_view kDecodedAreaStart = "<< endobj\n";

// A marked object whose dictionary makes it an object stream or a cross-reference stream.
struct MarkedStream {
    static constexpr size_t kNoRecord = SIZE_MAX;

    StreamMark mark{};
    PdfDictionary dictionary;
    bool bXref = false;
    // Its record in ScanFindings::objects, or kNoRecord when no endobj closed it.
    size_t nRecord = kNoRecord;
    // Its data starts after "stream" and that keyword's line end, and ends at "endstream" or,
    // when that is missing, at nLimit (its endobj, the next object, or the end of the source).
    uint64_t nDataStart = 0;
    uint64_t nLimit = 0;
};

// What one object stream gave: its objects, in the order of the stream's index, and what the
// record tests found in them.
struct RecoveredObjects {
    std::vector<ObjectRecord> objects;
    std::vector<PageRecord> pages; // in the order found
    std::deque<KidRecord> kids;    // newest first
    std::optional<int32_t> treeRoot;
    std::optional<int32_t> catalog;
};
