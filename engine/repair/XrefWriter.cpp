#include <algorithm>
#include <string_view>
#include <vector>

#include "core/LargePages.h"
#include "repair/PDF_Repair.h"

namespace {

constexpr uint64_t kHighestTableNumber = 8388607;
constexpr uint64_t kTenDigitLimit = 10000000000ULL;
constexpr std::string_view kFreeLine = "0000000000 65535 f \n";
constexpr size_t kLineLength = 20;
// The longest run of free numbers written as free lines inside a subsection: at most 640 bytes
// for each object written, where a new subsection would cost a line of its own.
constexpr int64_t kLongestFreeRun = 32;

// Puts the cross-reference line of XrefLine into line, without a string of its own: a table
// has a line for every object.
void PutXrefLine(char (&line)[kLineLength], uint64_t offset, char chType)
{
    if (offset >= kTenDigitLimit) {
        kFreeLine.copy(line, kLineLength);
        return;
    }
    for (size_t i = 10; i-- > 0;) {
        line[i] = static_cast<char>('0' + offset % 10);
        offset /= 10;
    }
    std::string_view(" 00000 ").copy(line + 10, 7);
    line[17] = chType;
    line[18] = ' ';
    line[19] = '\n';
}

} // namespace

std::string PDF_Repair::XrefLine(uint64_t offset, char chType)
{
    char line[kLineLength];
    PutXrefLine(line, offset, chType);
    return std::string(line, kLineLength);
}

void PDF_Repair::WriteXref()
{
    m_out.nStartXref = m_fileDest.Position() + 1;
    if (!m_bClassicXref) {
        WriteNumberedXref();
        return;
    }
    m_fileDest.Write("\nxref\n0 ");
    m_fileDest.Write(FormatDecimal(m_out.nXrefCount));
    m_fileDest.Write("\n");
    char line[kLineLength];
    for (const XrefEntry& entry : m_out.xref) {
        PutXrefLine(line, entry.nOffset, entry.chType);
        m_fileDest.Write(std::string_view(line, kLineLength));
        CheckPoint();
    }
}

// Subsections by number: each number that was written gets the offset of its first written
// copy (the newest version, as Step 2 writes newest first). A short run of free numbers between
// two written ones gets free lines, so that a file numbered densely has one subsection from 0; a
// longer run starts a new subsection instead, and the table grows with the objects written, not
// with their numbers.
void PDF_Repair::WriteNumberedXref()
{
    auto inTable = [](int64_t number) { return number >= 1 && static_cast<uint64_t>(number) <= kHighestTableNumber; };
    const int64_t pages = m_out.nPagesObject <= kHighestTableNumber ? static_cast<int64_t>(m_out.nPagesObject) : 0;
    const int64_t catalog = TrailerInEffect().nRoot;
    struct Written {
        int64_t nNumber;
        uint64_t nOffset;
        // Which copy of the number was written first.
        size_t nRank;
    };
    std::vector<Written> written;
    ReserveLarge(written, m_out.xref.size() + 2);
    auto note = [&](int64_t number, uint64_t offset) {
        if (inTable(number))
            written.push_back(Written{number, offset, written.size()});
    };
    for (const XrefEntry& entry : m_out.xref)
        note(entry.nNumber, entry.nOffset);
    note(pages, m_out.nPagesOffset);
    note(catalog, m_out.nCatalogOffset);
    std::sort(written.begin(), written.end(), [](const Written& a, const Written& b) {
        return a.nNumber != b.nNumber ? a.nNumber < b.nNumber : a.nRank < b.nRank;
    });
    written.erase(std::unique(written.begin(), written.end(),
                              [](const Written& a, const Written& b) { return a.nNumber == b.nNumber; }),
                  written.end());

    m_out.nTableSize = written.empty() ? 1 : static_cast<uint64_t>(written.back().nNumber) + 1;
    m_fileDest.Write("\nxref\n");
    char line[kLineLength];
    // The first subsection starts at 0, which is always free; each later one at a written number.
    int64_t first = 0;
    for (size_t next = 0;;) {
        int64_t last = first;
        size_t end = next;
        while (end < written.size() && written[end].nNumber - last - 1 <= kLongestFreeRun)
            last = written[end++].nNumber;
        m_fileDest.Write(FormatDecimal(static_cast<uint64_t>(first)));
        m_fileDest.Write(" ");
        m_fileDest.Write(FormatDecimal(static_cast<uint64_t>(last - first + 1)));
        m_fileDest.Write("\n");
        int64_t number = first;
        for (; next < end; ++next) {
            // Free lines are written as they are: they cost no text of their own.
            for (; number < written[next].nNumber; ++number)
                m_fileDest.Write(kFreeLine);
            PutXrefLine(line, written[next].nOffset, 'n');
            m_fileDest.Write(std::string_view(line, kLineLength));
            ++number;
            CheckPoint();
        }
        for (; number <= last; ++number)
            m_fileDest.Write(kFreeLine);
        if (next == written.size())
            return;
        first = written[next].nNumber;
    }
}
