// Containers over a job's arena: records by the hundred thousand across many of its blocks, a
// table of its own freed early, and the arena given back and used again.
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "core/JobArena.h"

namespace {

struct Record {
    int64_t nNumber;
    uint64_t nStart;
    uint64_t nEnd;
};

TEST(JobArena, ContainersKeepTheirValuesAcrossBlocksAndJobs)
{
    JobArena arena;
    for (int job = 0; job < 2; ++job) {
        {
            std::deque<Record, JobAllocator<Record>> records{JobAllocator<Record>(&arena)};
            std::vector<char, JobAllocator<char>> odd{JobAllocator<char>(&arena)};
            std::vector<uint64_t, JobAllocator<uint64_t>> table{JobAllocator<uint64_t>(&arena)};
            table.reserve(1 << 20);
            for (int64_t n = 0; n < 300000; ++n) {
                records.push_front(
                    Record{n, static_cast<uint64_t>(n) * 3, static_cast<uint64_t>(n) * 3 + static_cast<uint64_t>(job)});
                // Pieces of every size, that leave the next one unaligned unless it is aligned.
                if (n % 1000 == 0)
                    odd.push_back('x');
                table.push_back(static_cast<uint64_t>(n) + 7);
            }
            for (size_t i = 0; i < records.size(); ++i) {
                const int64_t n = 299999 - static_cast<int64_t>(i);
                ASSERT_EQ(records[i].nNumber, n);
                ASSERT_EQ(records[i].nEnd, static_cast<uint64_t>(n) * 3 + static_cast<uint64_t>(job));
                ASSERT_EQ(reinterpret_cast<uintptr_t>(&records[i]) % alignof(Record), 0u);
            }
            EXPECT_EQ(table[123456], 123463u);
            // Freed early: the table goes back to the system at once, the rest with the arena.
            decltype(table)().swap(table);
            // Moved out with its arena: still readable until the arena goes back.
            const auto moved = std::move(records);
            EXPECT_EQ(moved.front().nNumber, 299999);
            EXPECT_EQ(moved.get_allocator().Arena(), &arena);
        }
        // The next job starts afresh.
        arena.Release();
    }
}

} // namespace
