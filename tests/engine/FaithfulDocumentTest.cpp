// A rebuilt file is the same document as its source: what readers show of the intact source
// (pages with their sizes and rotation, text, document information, outline, form, tags, page
// labels) they show of the file rebuilt from a copy whose structure was damaged.
#include <string>
#include <vector>

#include "TestPdf.h"
#include "tests/RequiredTools.h"

namespace {

// The cross-reference section, trailer and tail lost: the objects alone remain.
std::string WithoutXref(const std::string& bytes)
{
    return bytes.substr(0, bytes.rfind("xref\n"));
}

// The trailer kept, the table in front of it and the startxref value garbled.
std::string WithWrongXref(const std::string& bytes)
{
    std::string damaged = bytes;
    const size_t table = damaged.rfind("xref\n");
    const size_t trailer = damaged.find("trailer", table);
    damaged.replace(table, trailer - table, "xref\n0 1\n0000000000 65535 f \n");
    damaged.replace(damaged.rfind("startxref\n") + 10, std::string::npos, "12\n%%EOF\n");
    return damaged;
}

std::string Content(int number, const std::string& text, int y = 700)
{
    std::string data = "BT /F1 18 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET";
    return std::to_string(number) + " 0 obj\n<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data
           + "\nendstream";
}

const std::string kFont = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>";

class FaithfulDocument : public ReaderCheckedTest {
protected:
    void SetUp() override
    {
        ReaderCheckedTest::SetUp();
        if (RunCommand("command -v mutool").first != 0)
            DOVREL_GTEST_SKIP_OR_FAIL("mutool (mupdf-tools) is needed");
    }

    // Repairs `damaged` (with the classic table when asked) and expects the readers to show of
    // the output what they show of `intact`, and qpdf to find no fault but the classic table's.
    void ExpectSameDocument(const std::string& intact, const std::string& damaged, bool classicXref = false)
    {
        const std::string source = MakeSource(intact, "intact.pdf");
        const std::string expected = ReaderView(source);
        ASSERT_NE(expected.find("Pages:"), std::string::npos) << expected;
        RepairRun run = Repair(damaged, classicXref);
        ASSERT_EQ(run.result, 1);
        // The classic table lists the objects in the order written, which readers rebuild.
        auto [status, check] = RunCommand("qpdf --check '" + lastJob.outputPath + "'");
        EXPECT_EQ(status, classicXref ? 3 : 0) << check;
        EXPECT_EQ(ReaderView(lastJob.outputPath), expected);
    }
};

// Root 2 gives A4 and the font to pages 3 and 5, which carry neither: on a Letter page the text
// at the top of an A4 page would fall outside, and without the font there is no text at all.
std::string InheritedFromRoot()
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2,
               "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2/MediaBox [0 0 595 842]/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Put(Content(4, "Top of the first A4 page", 810) + "\nendobj\n");
    pdf.Object(5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
    pdf.Put(Content(6, "Top of the second A4 page", 810) + "\nendobj\n");
    pdf.Object(7, kFont);
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// Two subtrees of different sizes: node 10 gives A4 and /Rotate 90, node 20 a crop box, the
// root Letter and the font. Page 21 has a /Rotate of its own, which it keeps; page 23 has no
// /Parent, so its node is the one whose /Kids names it.
std::string TwoSubtrees()
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2,
               "<</Type/Pages/Kids [10 0 R 20 0 R]/Count 3/MediaBox [0 0 612 792]/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(7, kFont);
    pdf.Object(10, "<</Type/Pages/Parent 2 0 R/Kids [11 0 R]/Count 1/MediaBox [0 0 595 842]/Rotate 90>>");
    pdf.Object(11, "<</Type/Page/Parent 10 0 R/Contents 12 0 R>>");
    pdf.Put(Content(12, "Turned A4 page") + "\nendobj\n");
    pdf.Object(20, "<</Type/Pages/Parent 2 0 R/Kids [21 0 R 23 0 R]/Count 2/CropBox [10 10 400 500]>>");
    pdf.Object(21, "<</Type/Page/Parent 20 0 R/Rotate 180/Contents 22 0 R>>");
    pdf.Put(Content(22, "Upside down Letter page", 300) + "\nendobj\n");
    pdf.Object(23, "<</Type/Page/Contents 24 0 R>>");
    pdf.Put(Content(24, "Cropped Letter page", 300) + "\nendobj\n");
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// A catalog with an outline, a form, page labels, a structure tree, a language and a page
// mode, and document information named by the trailer.
std::string DocumentWithParts(const std::string& catalogHead = "/Type/Catalog")
{
    PdfWriter pdf;
    pdf.Object(1, "<<" + catalogHead
                      + "/Pages 2 0 R/Outlines 30 0 R/AcroForm 41 0 R"
                        "/PageLabels <</Nums [0 <</S /r>> 1 <</S /D /St 5>>]>>/StructTreeRoot 50 0 R"
                        "/MarkInfo <</Marked true>>/Lang (en-GB)/PageMode /UseOutlines>>");
    pdf.Object(2,
               "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2/MediaBox [0 0 595 842]/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R/Annots [40 0 R]>>");
    pdf.Put(Content(4, "Form page") + "\nendobj\n");
    pdf.Object(5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
    pdf.Put(Content(6, "Second page") + "\nendobj\n");
    pdf.Object(7, kFont);
    pdf.Object(30, "<</Type/Outlines/First 31 0 R/Last 32 0 R/Count 2>>");
    pdf.Object(31, "<</Title (Chapter one)/Parent 30 0 R/Next 32 0 R/Dest [3 0 R /Fit]>>");
    pdf.Object(32, "<</Title (Chapter two)/Parent 30 0 R/Prev 31 0 R/Dest [5 0 R /Fit]>>");
    pdf.Object(40, "<</Type/Annot/Subtype/Widget/FT/Tx/T (name)/V (Ada)/Rect [72 600 300 630]/P 3 0 R>>");
    pdf.Object(41, "<</Fields [40 0 R]/NeedAppearances true>>");
    pdf.Object(50, "<</Type/StructTreeRoot/K [51 0 R]>>");
    pdf.Object(51, "<</Type/StructElem/S/P/P 50 0 R/Pg 3 0 R/K 0>>");
    pdf.Object(60, "<</Title (A faithful title)/Author (Some One)/Producer (Test writer)/CreationDate (D:20261216)>>");
    pdf.Xref("/Root 1 0 R/Info 60 0 R");
    return pdf.Bytes();
}

} // namespace

TEST_F(FaithfulDocument, PagesKeepWhatTheyInheritFromTheirTree)
{
    for (const std::string& intact : {InheritedFromRoot(), TwoSubtrees()}) {
        ExpectSameDocument(intact, WithoutXref(intact));
        ExpectSameDocument(intact, WithWrongXref(intact));
        // The classic table changes the table alone.
        ExpectSameDocument(intact, WithoutXref(intact), true);
    }
}

TEST_F(FaithfulDocument, CatalogEntriesAndDocumentInformationAreKept)
{
    const std::string intact = DocumentWithParts();
    ExpectSameDocument(intact, WithWrongXref(intact));
    // Without a trailer the information is found among the objects.
    ExpectSameDocument(intact, WithoutXref(intact));
    // The catalog's /Type stands too far from its "<<" for the scan, and no trailer names it:
    // the objects are searched for it.
    const std::string farType = DocumentWithParts("/Version /1.4/PageLayout /OneColumn/Type/Catalog");
    ExpectSameDocument(farType, WithoutXref(farType));
}

TEST_F(FaithfulDocument, LostCatalogStillLinksOutlineAndForm)
{
    const std::string intact = DocumentWithParts();
    // The catalog is overwritten: its outline and form are found and linked again; its labels,
    // tags and language are gone with it.
    std::string damaged = WithoutXref(intact);
    const size_t catalog = damaged.find("1 0 obj");
    damaged.replace(catalog, damaged.find("endobj", catalog) + 6 - catalog, std::string(60, ' '));
    RepairRun run = Repair(damaged);
    ASSERT_EQ(run.result, 1);
    const std::string source = MakeSource(intact, "intact.pdf");
    const std::string outline = "mutool show '" + lastJob.outputPath + "' outline";
    EXPECT_EQ(Output(outline), Output("mutool show '" + source + "' outline"));
    EXPECT_NE(Output(outline).find("Chapter two"), std::string::npos);
    EXPECT_NE(Output("pdfinfo '" + lastJob.outputPath + "'").find("Form:            AcroForm"), std::string::npos);
}

// Encrypted by qpdf with an empty user password: the title, the language in the catalog and the
// form's value read the same after the repair, at revision 4 (a key per object) and 6.
TEST_F(FaithfulDocument, EncryptedFilesReadTheSame)
{
    const std::string plain = MakeSource(DocumentWithParts(), "plain.pdf");
    for (const char* encryption : {"128 --use-aes=y", "256"}) {
        SCOPED_TRACE(encryption);
        const std::string encrypted = dir.Path("encrypted.pdf");
        ASSERT_EQ(
            RunCommand(std::string("qpdf --encrypt '' owner ") + encryption + " -- '" + plain + "' '" + encrypted + "'")
                .first,
            0);
        const std::string bytes = ReadFileBytes(encrypted);
        ExpectSameDocument(bytes, WithWrongXref(bytes));
        // The trailer names a catalog that was lost; qpdf writes /Type after the catalog's other
        // entries, out of the scan's reach, so the search finds it: its entries move into a
        // catalog of another number, their strings to another key.
        std::string lostRoot = WithWrongXref(bytes);
        const size_t root = lostRoot.rfind("/Root 1 0 R");
        ASSERT_NE(root, std::string::npos);
        lostRoot.replace(root, 11, "/Root 99 0 R");
        ExpectSameDocument(bytes, lostRoot);
        EXPECT_NE(ReadFileBytes(lastJob.outputPath).find("99 0 obj\n<</Type/Catalog"), std::string::npos);
        auto langOf = [](const std::string& path) { return Output("mutool show '" + path + "' trailer/Root/Lang"); };
        EXPECT_EQ(langOf(lastJob.outputPath), langOf(encrypted));
        EXPECT_NE(langOf(lastJob.outputPath).find("en-GB"), std::string::npos);
    }
}

// A linearized layout: the first-page trailer names the catalog and the information, the last
// trailer only /Size. The catalog's /Type/Catalog is followed by /PageLabels, which the scan
// takes for a page dictionary; the intact tree keeps it out.
TEST_F(FaithfulDocument, LinearizedLayoutKeepsExactlyItsPages)
{
    PdfWriter pdf;
    pdf.Object(10, "<</Linearized 1/L 2000/O 12/E 500/N 2/T 1500/H [600 100]>>");
    pdf.Xref("/Root 11 0 R/Info 9 0 R/Prev 1200");
    pdf.Object(11, "<</Metadata 8 0 R/Pages 1 0 R/Type/Catalog/PageLabels 7 0 R>>");
    pdf.Object(12,
               "<</Type/Page/Parent 1 0 R/Contents 13 0 R/MediaBox [0 0 595 842]/Resources <</Font <</F1 6 0 R>>>>>>");
    pdf.Put(Content(13, "First page") + "\nendobj\n");
    pdf.Object(1, "<</Type/Pages/Kids [12 0 R 2 0 R]/Count 2>>");
    pdf.Object(2,
               "<</Type/Page/Parent 1 0 R/Contents 3 0 R/MediaBox [0 0 595 842]/Resources <</Font <</F1 6 0 R>>>>>>");
    pdf.Put(Content(3, "Second page") + "\nendobj\n");
    pdf.Object(6, kFont);
    pdf.Object(7, "<</Nums [0 <</S /D>>]>>");
    pdf.Stream(8, "<x:xmpmeta/>", "/Type/Metadata/Subtype/XML");
    pdf.Object(9, "<</Title (Linearized)>>");
    pdf.Put("xref\n0 1\n0000000000 65535 f \ntrailer\n<</Size 10>>\nstartxref\n0\n%%EOF\n");
    ExpectReadable(pdf.Bytes(), 2, {"First page", "Second page"});
    ExpectPageTexts({"First page", "Second page"});
    EXPECT_NE(Output("pdfinfo '" + lastJob.outputPath + "'").find("Title:           Linearized"), std::string::npos);
}

// A header inside stream data (" 0 obj" in binary bytes, before the endstream the stream's
// /Length leads to) is data: the stream is kept whole, and that number, far beyond what readers
// accept, decides nothing: the new page-tree root is 8, two past the highest real number.
TEST_F(FaithfulDocument, NumbersInsideDataDecideNoNewNumber)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 595 842]/Resources <</Font <</F1 5 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Put(Content(4, "Page beside binary data") + "\nendobj\n");
    pdf.Object(5, kFont);
    pdf.Stream(6, "\x8f\x01\n559078843 0 obj\n\xff\xfe", "/Subtype/Binary");
    const std::string damaged = WithoutXref(pdf.Bytes());
    ExpectReadable(damaged, 1, {"Page beside binary data"});
    const std::string output = ReadFileBytes(lastJob.outputPath);
    EXPECT_NE(
        output.find("6 0 obj\n<</Subtype/Binary/Length 21>>\nstream\n\x8f\x01\n559078843 0 obj\n\xff\xfe\nendstream"),
        std::string::npos);
    EXPECT_NE(output.find("8 0 obj\n<< \n   /Type /Pages"), std::string::npos);
}

// Nodes 10 and 20 name each other as /Parent, and node 30 is its own: each chain ends where it
// meets a node again, and the page still gets what the nodes before that gave.
TEST_F(FaithfulDocument, ParentLoopsEndTheChain)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 10 0 R>>");
    pdf.Object(7, kFont);
    pdf.Object(10, "<</Type/Pages/Parent 20 0 R/Kids [11 0 R 30 0 R]/Count 2/MediaBox [0 0 595 842]>>");
    pdf.Object(11, "<</Type/Page/Parent 10 0 R/Contents 12 0 R>>");
    pdf.Put(Content(12, "Page below a loop") + "\nendobj\n");
    pdf.Object(20, "<</Type/Pages/Parent 10 0 R/Kids [10 0 R]/Count 1/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(30, "<</Type/Pages/Parent 30 0 R/Kids [31 0 R]/Count 1/Rotate 90>>");
    pdf.Object(31, "<</Type/Page/Parent 30 0 R/Contents 32 0 R/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Put(Content(32, "Page below its own parent") + "\nendobj\n");
    ExpectReadable(WithoutXref(pdf.Bytes()), 2, {"Page below a loop", "Page below its own parent"});
    const std::string info = Output("pdfinfo -f 1 -l 2 '" + lastJob.outputPath + "'");
    EXPECT_NE(info.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 rot:   90"), std::string::npos) << info;
}
