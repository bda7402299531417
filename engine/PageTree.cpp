#include <algorithm>
#include <vector>

#include "engine/PDF_Repair.h"

// The new flat page-tree root: the admitted pages (those with a version whose content
// streams were all recorded), each once, in the order PageOrder gives.
void PDF_Repair::WritePagesObject()
{
    IndexObjects();
    m_nPagesOffset = m_fileDest.Position();
    m_fileDest.Write(FormatDecimal(m_nPagesObject));
    m_fileDest.Write(" 0 obj\n<< \n   /Type /Pages\n   /Kids [");
    uint64_t count = 0;
    // An empty list is never delivered: a job that admits no page fails.
    for (int64_t number : PageOrder()) {
        WriteNumber(number);
        m_fileDest.Write(" 0 R ");
        ++count;
        CheckPoint();
    }
    m_nPagesListed = count;
    m_fileDest.Write(" ]\n/Count ");
    m_fileDest.Write(FormatDecimal(count));
    m_fileDest.Write("\n>>\nendobj\n");
    // The index has served: the cross-reference table that comes next needs the memory.
    std::vector<NumberedRecord>().swap(m_recordsByNumber);
    std::vector<int64_t>().swap(m_passingVersions);
}

// The records sorted by number, newest first within a number; a number's records then lie
// side by side and are found by binary search. Each entry carries its number, so the search
// stays within one array.
void PDF_Repair::IndexObjects()
{
    m_recordsByNumber.resize(m_objects.size());
    size_t index = 0;
    for (const ObjectRecord& record : m_objects) {
        m_recordsByNumber[index] = NumberedRecord{record.nNumber, index};
        ++index;
    }
    // m_objects is newest first: within a number the lower index is the newer record.
    std::sort(m_recordsByNumber.begin(), m_recordsByNumber.end(), [](const NumberedRecord& a, const NumberedRecord& b) {
        return a.nNumber != b.nNumber ? a.nNumber < b.nNumber : a.nIndex < b.nIndex;
    });
    m_passingVersions.assign(m_objects.size(), -1);
}

// Where the records of number lie in m_recordsByNumber: [first, last).
std::pair<size_t, size_t> PDF_Repair::RecordsOfNumber(int64_t number) const
{
    auto begin = m_recordsByNumber.begin();
    auto first = std::lower_bound(begin, m_recordsByNumber.end(), number,
                                  [](const NumberedRecord& record, int64_t n) { return record.nNumber < n; });
    auto last = std::upper_bound(first, m_recordsByNumber.end(), number,
                                 [](int64_t n, const NumberedRecord& record) { return n < record.nNumber; });
    return {static_cast<size_t>(first - begin), static_cast<size_t>(last - begin)};
}

// How many records of number pass ContentsPresent, worked out once per number: a page found
// many times, or named by many /Kids entries, asks again and again.
uint64_t PDF_Repair::PassingVersions(int64_t number)
{
    auto [first, last] = RecordsOfNumber(number);
    if (first == last)
        return 0;
    if (m_passingVersions[first] < 0) {
        int64_t passing = 0;
        for (size_t i = first; i < last; ++i) {
            const ObjectRecord& record = m_objects[m_recordsByNumber[i].nIndex];
            passing += ContentsPresent(record.nStart, record.nEnd);
        }
        m_passingVersions[first] = passing;
    }
    return static_cast<uint64_t>(m_passingVersions[first]);
}

// 1 when every object that a /Contents in the source range names was recorded by the scan
// (also those Step 2 leaves out), else 0. References are read as number, space, 0, space, R.
int PDF_Repair::ContentsPresent(uint64_t start, uint64_t end)
{
    std::vector<int32_t> contentRefs;
    int stop = 0;
    uint64_t p = start;
    while (p < end) {
        p = m_source.Find(p, end, "Contents");
        if (p < end) {
            p += 8;
            uint8_t c = m_source.At(p);
            for (;;) {
                if (c == '/' || p >= end)
                    break;
                while (c != 'R') {
                    c = m_source.At(++p);
                    if (c == '/' || p >= end) {
                        stop = 1;
                        break;
                    }
                }
                // Once a walk has run into "/" or the end, no later reference counts.
                if (stop)
                    break;
                p -= 4;
                uint64_t before = p;
                while (m_source.At(before) >= '0' && m_source.At(before) <= '9')
                    --before;
                uint64_t first = before + 1;
                uint64_t digits = p - before;
                contentRefs.push_back(ParseDecimalAt(first, digits));
                p = first + digits + 4;
                c = m_source.At(p);
            }
        }
        ++p;
    }
    for (int32_t number : contentRefs) {
        auto [first, last] = RecordsOfNumber(number);
        if (first == last)
            return 0;
    }
    return 1;
}
