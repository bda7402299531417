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

// One subsection from 0: each number that was written gets the offset of its first written
// copy (the newest version, as Step 2 writes newest first), every other number a free entry.
void PDF_Repair::WriteNumberedXref()
{
    auto inTable = [](int64_t number) { return number >= 1 && static_cast<uint64_t>(number) <= kHighestTableNumber; };
    const int64_t pages = m_out.nPagesObject <= kHighestTableNumber ? static_cast<int64_t>(m_out.nPagesObject) : 0;
    const int64_t catalog = TrailerInEffect().nRoot;
    // Sized once: a table grown step by step would hold two copies of itself at times.
    int64_t highest = 0;
    for (const XrefEntry& entry : m_out.xref) {
        if (inTable(entry.nNumber))
            highest = std::max(highest, entry.nNumber);
    }
    for (int64_t number : {pages, catalog}) {
        if (inTable(number))
            highest = std::max(highest, number);
    }
    // offsets[n] is 1 + the offset of object n, or 0 when n was not written.
    std::vector<uint64_t> offsets;
    ReserveLarge(offsets, static_cast<size_t>(highest) + 1);
    offsets.assign(static_cast<size_t>(highest) + 1, 0);
    auto note = [&](int64_t number, uint64_t offset) {
        if (inTable(number) && offsets[static_cast<size_t>(number)] == 0)
            offsets[static_cast<size_t>(number)] = offset + 1;
    };
    for (const XrefEntry& entry : m_out.xref)
        note(entry.nNumber, entry.nOffset);
    note(pages, m_out.nPagesOffset);
    note(catalog, m_out.nCatalogOffset);

    m_out.nTableSize = offsets.size();
    m_fileDest.Write("\nxref\n0 ");
    m_fileDest.Write(FormatDecimal(m_out.nTableSize));
    m_fileDest.Write("\n");
    // Free lines are written as they are: a table of millions of numbers that were never
    // written costs no text of its own per line.
    char line[kLineLength];
    for (uint64_t offset : offsets) {
        if (offset == 0) {
            m_fileDest.Write(kFreeLine);
        } else {
            PutXrefLine(line, offset - 1, 'n');
            m_fileDest.Write(std::string_view(line, kLineLength));
        }
        CheckPoint();
    }
}
