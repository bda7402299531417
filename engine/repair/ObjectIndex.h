#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/JobArena.h"

// Step 2's lookups by object number. IndexObjects builds it from the scan's records before the
// copy and the page order beside it start; both then only read it, and the page-tree root's
// writer lets it go.
struct ObjectIndex {
    struct NumberedRecord {
        int64_t nNumber;
        size_t nIndex;
    };
    ObjectIndex() = default;
    // The tables in arena's memory.
    explicit ObjectIndex(JobArena* arena)
        : recordsByNumber(JobAllocator<NumberedRecord>(arena)), numberStarts(JobAllocator<size_t>(arena))
    {
    }

    // The records of ScanFindings::objects sorted by number, newest first within a number.
    std::vector<NumberedRecord, JobAllocator<NumberedRecord>> recordsByNumber;
    // When the numbers lie close together: for each number from nLowestNumber on, where its
    // records begin in recordsByNumber (one more entry marks the end); else empty.
    std::vector<size_t, JobAllocator<size_t>> numberStarts;
    int64_t nLowestNumber = 0;

    size_t NumberSlot(int64_t number) const
    {
        return static_cast<size_t>(static_cast<uint64_t>(number) - static_cast<uint64_t>(nLowestNumber));
    }
    // Where the records of number lie in recordsByNumber: [first, last).
    std::pair<size_t, size_t> RecordsOfNumber(int64_t number) const;
    bool IsRecorded(int64_t number) const
    {
        auto [first, last] = RecordsOfNumber(number);
        return first != last;
    }
};
