#include <vector>

#include "core/PdfSyntax.h"
#include "repair/RecordReaders.h"
#include "repair/pageorder/PageOrderStage.h"

// How many records of number pass ContentsPresent, worked out once per number: a page found
// many times, or named by many /Kids entries, asks again and again.
uint64_t PageOrderStage::PassingVersions(int64_t number)
{
    auto [first, last] = m_index.RecordsOfNumber(number);
    if (first == last)
        return 0;
    if (m_passingVersions[first] < 0) {
        int32_t passing = 0;
        for (size_t i = first; i < last; ++i) {
            const ObjectRecord& record = m_found.objects[m_index.recordsByNumber[i].nIndex];
            passing += ContentsPresent(record.nStart, record.nEnd) ? 1 : 0;
        }
        m_passingVersions[first] = passing;
    }
    return static_cast<uint64_t>(m_passingVersions[first]);
}

// Whether every object that a /Contents in the source range names was recorded by the scan
// (also those Step 2 leaves out). References are read as number, space, 0, space, R.
bool PageOrderStage::ContentsPresent(uint64_t start, uint64_t end)
{
    std::vector<int32_t> contentRefs;
    bool stop = false;
    uint64_t p = start;
    while (p < end) {
        p = m_treeSource.Find(p, end, "Contents");
        if (p < end) {
            p += 8;
            uint8_t c = m_treeSource.At(p);
            for (;;) {
                if (c == '/' || p >= end)
                    break;
                while (c != 'R') {
                    c = m_treeSource.At(++p);
                    if (c == '/' || p >= end) {
                        stop = true;
                        break;
                    }
                }
                // Once a walk has run into "/" or the end, no later reference counts.
                if (stop)
                    break;
                p -= 4;
                uint64_t before = p;
                while (IsDigit(m_treeSource.At(before)))
                    --before;
                uint64_t first = before + 1;
                uint64_t digits = p - before;
                contentRefs.push_back(ParseDecimalIn(m_treeSource, first, digits));
                p = first + digits + 4;
                c = m_treeSource.At(p);
            }
        }
        ++p;
    }
    for (int32_t number : contentRefs) {
        auto [first, last] = m_index.RecordsOfNumber(number);
        if (first == last)
            return false;
    }
    return true;
}
