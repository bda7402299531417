// PDFs made here, the way producers write them, rebuilt and then opened by other readers:
// qpdf must find no fault and pdfinfo must count every page.
#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

std::string PageContent(int n)
{
    return "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(n) + ") Tj ET";
}

// Catalog 1, page tree 2, font 3, pages 4, 6, 8 with contents 5, 7, 9.
PdfWriter ThreePages()
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R 8 0 R]/Count 3/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int page = 0; page < 3; ++page) {
        int number = 4 + 2 * page;
        pdf.Object(number, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents "
                               + std::to_string(number + 1) + " 0 R>>");
        pdf.Stream(number + 1, PageContent(page + 1));
    }
    pdf.Xref("/Root 1 0 R/ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
    return pdf;
}

using RealFiles = ReaderCheckedTest;

} // namespace

TEST_F(RealFiles, IntactFileWithClassicXref)
{
    ExpectReadable(ThreePages().Bytes(), 3);
}

TEST_F(RealFiles, IncrementalUpdate)
{
    PdfWriter pdf = ThreePages();
    size_t previous = pdf.LastXref();
    pdf.Stream(7, PageContent(22));
    pdf.Object(10, "<</Title (Updated)>>");
    pdf.Xref("/Root 1 0 R/Info 10 0 R/Prev " + std::to_string(previous));
    ExpectReadable(pdf.Bytes(), 3);
}

TEST_F(RealFiles, DamagedFile)
{
    std::string bytes = ThreePages().Bytes();
    // Garbage between objects, a cross-reference table shifted out of place, a cut tail.
    bytes.insert(bytes.find("3 0 obj"), "\x01\x02 garbage \xFF\xFE\n");
    size_t xref = bytes.find("xref\n");
    bytes.replace(xref, 5, "xr\x00f\n", 5);
    bytes.resize(bytes.size() - 12);
    ExpectReadable(bytes, 3);
}

// Pages and nodes packed in an object stream, the tree nested and listing its pages against
// their object order, and an update that removed page 6: the rebuilt file shows pages 10, 4
// and 8, in this order.
TEST_F(RealFiles, PagesInTheTreesOrder)
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [6 0 R 13 0 R 8 0 R]/Count 4/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Packed(20, 13, "<</Type/Pages/Parent 2 0 R/Kids [10 0 R 4 0 R]/Count 2>>");
    for (int number : {4, 6, 8, 10}) {
        pdf.Packed(20, number,
                   "<</Type/Page/Parent " + std::string(number == 4 || number == 10 ? "13" : "2")
                       + " 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents " + std::to_string(number + 1) + " 0 R>>");
        pdf.Stream(number + 1, PageContent(number));
    }
    pdf.WriteObjectStreams();
    pdf.XrefStream(21, "/Root 1 0 R");
    const size_t previous = pdf.LastXref();
    pdf.Object(2, "<</Type/Pages/Kids [13 0 R 8 0 R]/Count 3/MediaBox [0 0 612 792]>>");
    pdf.XrefStream(22, "/Root 1 0 R/Prev " + std::to_string(previous));
    ExpectReadable(pdf.Bytes(), 3);
    ExpectPageTexts({"Page 10", "Page 4", "Page 8"});
}
