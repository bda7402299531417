#include <vector>

#include "engine/PDF_Repair.h"

namespace {

constexpr uint64_t kHighestTableNumber = 8388607;
constexpr uint64_t kTenDigitLimit = 10000000000ULL;
const std::string kFreeLine = "0000000000 65535 f \n";

} // namespace

std::string PDF_Repair::XrefLine(uint64_t offset, char chType)
{
    if (offset >= kTenDigitLimit)
        return kFreeLine;
    std::string line = FormatDecimal(offset);
    line.insert(0, 10 - line.size(), '0');
    line += " 00000 ";
    line += chType;
    line += " \n";
    return line;
}

void PDF_Repair::WriteXref()
{
    m_nStartXref = m_fileDest.Position() + 1;
    if (!m_bClassicXref) {
        WriteNumberedXref();
        return;
    }
    m_fileDest.Write("\nxref\n0 ");
    m_fileDest.Write(FormatDecimal(m_nXrefCount));
    m_fileDest.Write("\n");
    for (const XrefEntry& entry : m_xref)
        m_fileDest.Write(XrefLine(entry.nOffset, entry.chType));
}

// One subsection from 0: each number that was written gets the offset of its first written
// copy (the newest version, as Step 2 writes newest first), every other number a free entry.
void PDF_Repair::WriteNumberedXref()
{
    // offsets[n] is 1 + the offset of object n, or 0 when n was not written.
    std::vector<uint64_t> offsets(1, 0);
    auto note = [&offsets](int64_t number, uint64_t offset) {
        if (number < 1 || static_cast<uint64_t>(number) > kHighestTableNumber)
            return;
        size_t n = static_cast<size_t>(number);
        if (offsets.size() <= n)
            offsets.resize(n + 1, 0);
        if (offsets[n] == 0)
            offsets[n] = offset + 1;
    };
    for (const XrefEntry& entry : m_xref)
        note(entry.nNumber, entry.nOffset);
    if (m_nPagesObject <= kHighestTableNumber)
        note(static_cast<int64_t>(m_nPagesObject), m_nPagesOffset);
    note(TrailerInEffect().nRoot, m_nCatalogOffset);

    m_nTableSize = offsets.size();
    m_fileDest.Write("\nxref\n0 ");
    m_fileDest.Write(FormatDecimal(m_nTableSize));
    m_fileDest.Write("\n");
    for (uint64_t offset : offsets)
        m_fileDest.Write(offset == 0 ? kFreeLine : XrefLine(offset - 1, 'n'));
}
