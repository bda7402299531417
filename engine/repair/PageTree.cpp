#include <algorithm>
#include <vector>

#include "core/LargePages.h"
#include "core/PdfSyntax.h"
#include "repair/PDF_Repair.h"

namespace {

// Numbers are counted into place when their range is at most this many times the number of
// records: the table of where each number begins then costs little more than the index.
constexpr uint64_t kMaxNumberSpanPerRecord = 4;
// Check points while the index is built.
constexpr size_t kIndexCheckStride = 65536;

} // namespace

// The new flat page-tree root: the admitted pages (those with a version whose content
// streams were all recorded), each once, in the order PageOrder gives.
void PDF_Repair::WritePagesObject(const std::vector<int64_t>& order)
{
    m_out.nPagesOffset = m_fileDest.Position();
    m_fileDest.Write(FormatDecimal(m_out.nPagesObject));
    m_fileDest.Write(" 0 obj\n<< \n   /Type /Pages\n   /Kids [");
    uint64_t count = 0;
    // An empty list is never delivered: a job that admits no page fails.
    for (int64_t number : order) {
        WriteNumber(number);
        m_fileDest.Write(" 0 R ");
        ++count;
        CheckPoint();
    }
    m_out.nPagesListed = count;
    m_fileDest.Write(" ]\n/Count ");
    m_fileDest.Write(FormatDecimal(count));
    m_fileDest.Write("\n>>\nendobj\n");
    // The index has served: the cross-reference table that comes next needs the memory.
    decltype(m_index.recordsByNumber)().swap(m_index.recordsByNumber);
    decltype(m_index.numberStarts)().swap(m_index.numberStarts);
}

// The records sorted by number, newest first within a number; a number's records then lie
// side by side. Each entry carries its number, so a binary search stays within one array.
// Numbers that lie close together (as in nearly every file) are placed by a counting sort,
// and where each number's records begin is kept in a table: linear work and direct lookups.
void PDF_Repair::IndexObjects()
{
    ReserveLarge(m_index.recordsByNumber, m_found.objects.size());
    m_index.recordsByNumber.resize(m_found.objects.size());
    m_index.numberStarts.clear();
    if (m_found.objects.empty())
        return;
    auto [lowest, highest] =
        std::minmax_element(m_found.objects.begin(), m_found.objects.end(),
                            [](const ObjectRecord& a, const ObjectRecord& b) { return a.nNumber < b.nNumber; });
    m_index.nLowestNumber = lowest->nNumber;
    const uint64_t span = static_cast<uint64_t>(highest->nNumber) - static_cast<uint64_t>(lowest->nNumber);
    if (span <= kMaxNumberSpanPerRecord * m_found.objects.size()) {
        ReserveLarge(m_index.numberStarts, static_cast<size_t>(span) + 2);
        m_index.numberStarts.assign(static_cast<size_t>(span) + 2, 0);
        // Each number's count, summed up to it: where its records end.
        for (const ObjectRecord& record : m_found.objects)
            ++m_index.numberStarts[m_index.NumberSlot(record.nNumber)];
        for (size_t slot = 1; slot < m_index.numberStarts.size(); ++slot)
            m_index.numberStarts[slot] += m_index.numberStarts[slot - 1];
        // Placed from the end, oldest record first (m_found.objects is newest first): the newer record
        // of a number comes first, and each entry ends up holding where its number's records begin.
        for (size_t index = m_found.objects.size(); index-- > 0;) {
            const int64_t number = m_found.objects[index].nNumber;
            m_index.recordsByNumber[--m_index.numberStarts[m_index.NumberSlot(number)]] =
                ObjectIndex::NumberedRecord{number, index};
            if (index % kIndexCheckStride == 0)
                CheckPoint();
        }
        return;
    }
    size_t index = 0;
    for (const ObjectRecord& record : m_found.objects) {
        m_index.recordsByNumber[index] = ObjectIndex::NumberedRecord{record.nNumber, index};
        ++index;
    }
    CheckPoint();
    // Within a number the lower index is the newer record.
    std::sort(m_index.recordsByNumber.begin(), m_index.recordsByNumber.end(),
              [](const ObjectIndex::NumberedRecord& a, const ObjectIndex::NumberedRecord& b) {
                  return a.nNumber != b.nNumber ? a.nNumber < b.nNumber : a.nIndex < b.nIndex;
              });
    CheckPoint();
}

std::pair<size_t, size_t> ObjectIndex::RecordsOfNumber(int64_t number) const
{
    if (!numberStarts.empty()) {
        const uint64_t slot = static_cast<uint64_t>(number) - static_cast<uint64_t>(nLowestNumber);
        if (number < nLowestNumber || slot + 1 >= numberStarts.size())
            return {0, 0};
        return {numberStarts[static_cast<size_t>(slot)], numberStarts[static_cast<size_t>(slot) + 1]};
    }
    auto begin = recordsByNumber.begin();
    auto first = std::lower_bound(begin, recordsByNumber.end(), number,
                                  [](const NumberedRecord& record, int64_t n) { return record.nNumber < n; });
    auto last = std::upper_bound(first, recordsByNumber.end(), number,
                                 [](int64_t n, const NumberedRecord& record) { return n < record.nNumber; });
    return {static_cast<size_t>(first - begin), static_cast<size_t>(last - begin)};
}
