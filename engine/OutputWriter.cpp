/*
 * Writes what frames the copied objects in the repaired file: the header line, the new catalog,
 * the trailer and the closing startxref. FinishOutput sets the order: the page-tree root's number
 * and a trailer are settled before the copy, which needs both, and the catalog and trailer follow
 * once a page is known to be listed. The text goes out through m_fileDest, whose position supplies
 * the catalog's offset.
 */
#include <algorithm>

#include "engine/JobAbort.h"
#include "engine/PDF_Repair.h"

std::string PDF_Repair::FormatDecimal(uint64_t value)
{
    // Twenty digits hold the largest 64-bit value, 18446744073709551615.
    char digits[20];
    size_t n = 0;
    // The body runs before the test, so 0 gives "0"; 305 is stored as 5, 0, 3 and then reversed.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(digits, digits + n);
    return std::string(digits, n);
}

// Object numbers are signed: a negative one, which only a garbled source yields, is widened
// with its sign and prints as a twenty-digit number.
void PDF_Repair::WriteNumber(int64_t number)
{
    m_fileDest.Write(FormatDecimal(static_cast<uint64_t>(number)));
}

void PDF_Repair::WriteHeader()
{
    m_fileDest.Write("%PDF-");
    uint8_t version[3];
    // A source too short for these bytes reads as zeros and so gets 1.4.
    m_source.Read(5, version, sizeof version);
    bool known = version[0] == '1' && version[1] == '.' && version[2] >= '0' && version[2] <= '7';
    // Any other version, 1.8 and odd digits included, gets 1.4: an empty version line would
    // leave readers without one.
    if (known)
        m_fileDest.Write(version, sizeof version);
    else
        m_fileDest.Write("1.4");
    m_fileDest.Write("\r%\xE2\xE3\xCF\n");
}

void PDF_Repair::FinishOutput()
{
    uint64_t highest = 0;
    for (const ObjectRecord& record : m_objects)
        highest = std::max(highest, static_cast<uint64_t>(record.nNumber));
    // With 10 as the highest number the page-tree root becomes 12, and a catalog that has no
    // number yet becomes 13.
    m_nPagesObject = highest + 2;
    // CopyObjects looks up the trailer's root to leave the old catalog out, so a trailer must
    // exist by then.
    if (m_trailers.empty() || m_bTrailerIncomplete)
        MakeTrailer();
    CopyObjects();
    // A document without a page is no repair, whatever else was found.
    if (m_nPagesListed == 0)
        throw JobAbort{JobAbort::NoPageRecovered};
    WriteCatalog();
    WriteXref();
    WriteTrailer();
    WriteTail();
}

void PDF_Repair::MakeTrailer()
{
    m_trailers.push_front(TrailerRecord{static_cast<int32_t>(m_objects.size()), m_nCatalogObject, m_nEncryptObject});
}

void PDF_Repair::WriteCatalog()
{
    TrailerRecord& trailer = TrailerInEffect();
    // Stored in the trailer itself, so that WriteTrailer's /Root names the same object.
    if (trailer.nRoot == 0)
        trailer.nRoot = static_cast<int32_t>(m_nPagesObject + 1);
    m_nCatalogOffset = m_fileDest.Position();
    WriteNumber(trailer.nRoot);
    m_fileDest.Write(" 0 obj\n<</Type/Catalog/Pages ");
    m_fileDest.Write(FormatDecimal(m_nPagesObject));
    m_fileDest.Write(" 0 R\n>>\nendobj\n");
}

void PDF_Repair::WriteTrailer()
{
    const TrailerRecord& trailer = TrailerInEffect();
    m_fileDest.Write(" \ntrailer\n<< \n/Size ");
    if (m_bClassicXref)
        WriteNumber(trailer.nSize);
    else
        m_fileDest.Write(FormatDecimal(m_nTableSize));
    m_fileDest.Write(" \n/Root ");
    WriteNumber(trailer.nRoot);
    m_fileDest.Write(" 0 R  ");
    if (m_bEncrypt) {
        m_fileDest.Write("/Encrypt ");
        WriteNumber(trailer.nEncrypt);
        m_fileDest.Write(" 0 R \r");
        m_bEncrypt = 0;
    }
    if (m_bId) {
        m_fileDest.Write("\n/ID");
        m_fileDest.Write(m_idText.data(), m_nIdLength);
        m_bId = 0;
    }
    if (m_bDecodeParms) {
        m_fileDest.Write(m_bytesAt166.data(), m_bytesAt166.size());
        m_fileDest.Write(m_bytesAt200.data(), m_bytesAt200.size());
        m_bDecodeParms = 0;
    }
    m_fileDest.Write("\r\n>>");
}

void PDF_Repair::WriteTail()
{
    m_fileDest.Write("\nstartxref\n");
    m_fileDest.Write(FormatDecimal(m_nStartXref));
    m_fileDest.Write("\n%%EOF\n");
}
