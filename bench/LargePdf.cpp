/*
 * Builds the large PDF page by page from a page count worked out beforehand. Object numbers follow
 * from the page index alone, so the page tree can list every page before any is written. One byte
 * generator serves the whole run, which gives each page different picture data yet the same file
 * for the same size.
 */
#include "LargePdf.h"

#include <fstream>
#include <stdexcept>

#include "BenchFiles.h"
#include "testsupport/PdfWriter.h"

namespace {

constexpr size_t kPictureBytes = 96 * 1024;

// Deterministic bytes that look like compressed data (xorshift).
class ByteSource {
public:
    // The state carries over from call to call, so successive pictures differ.
    void Fill(std::string& out, size_t n)
    {
        out.resize(n);
        for (size_t i = 0; i < n; i += 8) {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            // The second bound cuts the last word short when n is not a multiple of 8.
            for (size_t k = 0; k < 8 && i + k < n; ++k)
                out[i + k] = static_cast<char>(m_state >> (8 * k));
        }
    }

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

std::string PageText(int page)
{
    // The ' operator moves down by the 14 of TL before it shows a line, so the 40 lines run from y
    // 746 to 200.
    std::string text = "BT /F1 11 Tf 72 760 Td 14 TL\n";
    for (int line = 0; line < 40; ++line)
        text += "(Page " + std::to_string(page) + ", line " + std::to_string(line)
                + ": the quick brown fox jumps over the lazy dog) '\n";
    return text + "ET\nq 200 0 0 150 72 100 cm /Im1 Do Q";
}

} // namespace

LargePdfFacts WriteLargeDamagedPdf(const std::string& path, uint64_t megabytes)
{
    const uint64_t target = megabytes * 1000 * 1000;
    // The 3000 allows for a page's text and dictionaries: 300 MB gives 300000000 / 101304 = 2961,
    // plus 1, so 2962 pages.
    const int pages = static_cast<int>(target / (kPictureBytes + 3000)) + 1;
    // 1 catalog, 2 page tree, 3 font; page n uses 4 + 3n (page), 5 + 3n (text), 6 + 3n (picture).
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    ByteSource random;
    std::string picture;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    std::string kids;
    for (int n = 0; n < pages; ++n)
        kids += std::to_string(4 + 3 * n) + " 0 R ";
    pdf.Object(2, "<</Type/Pages/Count " + std::to_string(pages) + "/Kids [" + kids + "]/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int n = 0; n < pages; ++n) {
        int page = 4 + 3 * n;
        pdf.Object(page, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>/XObject <</Im1 "
                             + std::to_string(page + 2) + " 0 R>>>>/Contents " + std::to_string(page + 1) + " 0 R>>");
        pdf.Stream(page + 1, PageText(n + 1));
        random.Fill(picture, kPictureBytes);
        pdf.Stream(page + 2, picture,
                   "/Type/XObject/Subtype/Image/Width 200/Height 150/ColorSpace/DeviceRGB/BitsPerComponent "
                   "8/Filter/DCTDecode");
        pdf.SpillTo(out);
    }
    // One above the last picture's number, 3 + 3 * pages: 2962 pages give 8890, hence 8889
    // objects.
    int size = 4 + 3 * pages;
    pdf.Put(WrongOffsetsXref(size));
    pdf.Put("trailer\n<</Size " + std::to_string(size) + "/Root 1 0 R>>\n");
    pdf.SpillTo(out);
    return LargePdfFacts{pdf.Offset(), pages, size - 1};
}
