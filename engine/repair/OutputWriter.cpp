#include <algorithm>

#include "core/JobAbort.h"
#include "core/PdfLexer.h"
#include "repair/PDF_Repair.h"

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

// The trailer in effect, made up when the source's is lost, and what it decides before the copy:
// the new page-tree root's number, the key for strings moved into new places.
void PDF_Repair::SettleTrailer()
{
    m_out.nPagesObject = NewPagesNumber();
    m_out.added.bTrailerLost = m_found.trailers.empty() || m_found.bTrailerIncomplete;
    if (m_out.added.bTrailerLost)
        MakeTrailer();
    // Strings moved into the new catalog or into a page must be encrypted with its key.
    if (m_found.bEncrypt)
        OpenSecurityForStrings();
    // Pages whose content is coded with a lost key would come out blank: no page is recovered.
    if (m_found.bKeyLostWithTrailer) {
        CheckSourceUnchanged();
        throw JobAbort{JobAbort::NoPageRecovered};
    }
}

void PDF_Repair::WriteOutput(const DocumentParts& parts)
{
    // A document without a page is no repair, whatever else was found: unless the source was
    // cut or written over while it was read, which is then the reason.
    if (m_out.nPagesListed == 0) {
        CheckSourceUnchanged();
        throw JobAbort{JobAbort::NoPageRecovered};
    }
    WriteCatalog(parts);
    WriteXref();
    WriteTrailer(parts);
    WriteTail();
    CheckSourceUnchanged();
}

// Two above the highest number an object of the source may have: a number read from a header
// inside binary data, or a garbled one, is no object a reader can find and decides nothing.
// Without room above it (the highest possible number is taken), the lowest two free numbers
// in a row.
uint64_t PDF_Repair::NewPagesNumber() const
{
    int64_t highest = 0;
    for (const ObjectRecord& record : m_found.objects) {
        if (IsSaneNumber(record.nNumber))
            highest = std::max(highest, record.nNumber);
    }
    if (highest + 3 <= kHighestObjectNumber)
        return static_cast<uint64_t>(highest + 2);
    std::vector<int64_t> numbers;
    for (const ObjectRecord& record : m_found.objects) {
        if (IsSaneNumber(record.nNumber))
            numbers.push_back(record.nNumber);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    int64_t candidate = 1;
    for (int64_t used : numbers) {
        if (used > candidate + 1)
            break;
        candidate = used + 1;
    }
    return static_cast<uint64_t>(candidate);
}

// The catalog is the one the scan found, else the one an older trailer names: a linearized
// file's last trailer names none, its first-page trailer does.
void PDF_Repair::MakeTrailer()
{
    int32_t root = m_found.nCatalogObject;
    for (auto trailer = m_found.trailers.begin(); root == 0 && trailer != m_found.trailers.end(); ++trailer) {
        if (IsSaneNumber(trailer->nRoot))
            root = trailer->nRoot;
    }
    m_found.trailers.push_front(
        TrailerRecord{static_cast<int32_t>(m_found.objects.size()), root, m_found.nEncryptObject, 0});
}

// The source's catalog number when the trailer in effect names one readers can use, else one
// above the new page-tree root.
int64_t PDF_Repair::NewCatalogNumber() const
{
    const int32_t root = m_found.trailers.front().nRoot;
    return IsSaneNumber(root) ? root : static_cast<int64_t>(m_out.nPagesObject) + 1;
}

void PDF_Repair::WriteCatalog(const DocumentParts& parts)
{
    TrailerRecord& trailer = TrailerInEffect();
    trailer.nRoot = static_cast<int32_t>(NewCatalogNumber());
    m_out.nCatalogOffset = m_fileDest.Position();
    WriteNumber(trailer.nRoot);
    m_fileDest.Write(" 0 obj\n<</Type/Catalog/Pages ");
    m_fileDest.Write(FormatDecimal(m_out.nPagesObject));
    m_fileDest.Write(" 0 R");
    m_fileDest.Write(parts.catalogEntries);
    m_fileDest.Write("\n>>\nendobj\n");
}

namespace {

// Whether text is an array of strings alone, hex strings of hex digits and white space only.
bool IsStringArray(std::string_view text)
{
    PdfLexer lexer(text);
    size_t begin = 0;
    if (lexer.Next(begin) != PdfToken::ArrayOpen)
        return false;
    for (PdfToken token = lexer.Next(begin);; token = lexer.Next(begin)) {
        if (token == PdfToken::ArrayClose)
            return lexer.Next(begin) == PdfToken::End;
        if (token != PdfToken::String)
            return false;
        if (text[begin] == '<'
            && !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(begin) + 1,
                            text.begin() + static_cast<std::ptrdiff_t>(lexer.Pos()) - 1, [](char c) {
                                const auto byte = static_cast<uint8_t>(c);
                                return HexDigitValue(byte) >= 0 || IsPdfWhiteSpace(byte);
                            }))
            return false;
    }
}

} // namespace

void PDF_Repair::WriteTrailer(const DocumentParts& parts)
{
    const TrailerRecord& trailer = TrailerInEffect();
    m_fileDest.Write(" \ntrailer\n<< \n/Size ");
    if (m_bClassicXref)
        WriteNumber(trailer.nSize);
    else
        m_fileDest.Write(FormatDecimal(m_out.nTableSize));
    m_fileDest.Write(" \n/Root ");
    WriteNumber(trailer.nRoot);
    m_fileDest.Write(" 0 R  ");
    if (parts.nInfo != 0) {
        m_fileDest.Write("\n/Info ");
        WriteNumber(parts.nInfo);
        m_fileDest.Write(" 0 R  ");
    }
    const bool encrypted = m_found.bEncrypt != 0;
    if (m_found.bEncrypt) {
        m_fileDest.Write("/Encrypt ");
        if (m_found.inlineEncrypt.empty()) {
            WriteNumber(trailer.nEncrypt);
            m_fileDest.Write(" 0 R");
        } else {
            m_fileDest.Write(m_found.inlineEncrypt);
        }
        m_fileDest.Write(" \r");
        m_found.bEncrypt = false;
    }
    // A plain file needs no /ID: one that a damaged byte broke is left out rather than written
    // for strict readers to refuse. An encrypted file's key may have been made with it.
    const std::string_view id(reinterpret_cast<const char*>(m_found.idText.data()), m_found.nIdLength);
    if (m_found.bId && (encrypted || IsStringArray(id))) {
        m_fileDest.Write("\n/ID");
        m_fileDest.Write(m_found.idText.data(), m_found.nIdLength);
        m_found.bId = false;
    }
    m_fileDest.Write("\r\n>>");
}

void PDF_Repair::WriteTail()
{
    m_fileDest.Write("\nstartxref\n");
    m_fileDest.Write(FormatDecimal(m_out.nStartXref));
    m_fileDest.Write("\n%%EOF\n");
}
