// Shapes of PDF syntax that readers read as tokens, where matching bytes loses or invents
// pages: each source is rebuilt and the output must show as many pages as a reader shows of the
// source (qpdf must find no fault in the output, pdfinfo counts the pages).
#include <functional>

#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

std::string Content(int page)
{
    return "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(page) + ") Tj ET";
}

// Catalog 1, page tree 2, font 3, pages 4 and 6 with contents 5 and 7; `page(number)` gives
// each page's dictionary.
PdfWriter TwoPages(const std::function<std::string(int number)>& page,
                   const std::string& catalog = "<</Type/Catalog/Pages 2 0 R>>")
{
    PdfWriter pdf;
    pdf.Object(1, catalog);
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int number : {4, 6}) {
        pdf.Object(number, page(number));
        pdf.Stream(number + 1, Content(number));
    }
    return pdf;
}

std::string Resources()
{
    return "/Resources <</Font <</F1 3 0 R>>>>";
}

std::string Contents(int number)
{
    return "/Contents " + std::to_string(number + 1) + " 0 R";
}

// Every byte of `from` in bytes replaced by `to`, of the same length (offsets stay right).
std::string Replaced(std::string bytes, const std::string& from, const std::string& to)
{
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

struct Shape {
    const char* name;
    std::function<std::string()> source;
    // The pages a reader shows: of the source itself when it is intact (`intact`), else counted
    // by hand from what survives.
    int pages;
    bool intact;
    // Bytes the output must hold, when the page count alone does not tell (pages rebuilt from
    // their content would count the same).
    const char* outputHolds = nullptr;
    // A line pdfinfo shows of the source's pages and must show of the output's.
    const char* pagesShow = nullptr;
};

class ScanTokens : public ReaderCheckedTest {
protected:
    int SourcePages(const std::string& bytes)
    {
        const std::string path = dir.Path("source-view.pdf");
        WriteFileBytes(path, bytes);
        auto [status, info] = RunCommand("pdfinfo '" + path + "'");
        size_t count = info.find("Pages:");
        return status == 0 && count != std::string::npos ? std::stoi(info.substr(count + 6)) : -1;
    }

    static std::string PagesView(const std::string& path)
    {
        return RunCommand("pdfinfo -f 1 -l 99 '" + path + "'").second;
    }
};

// Two pages, each /Type/Page written first, with a classic table.
PdfWriter PlainPages()
{
    PdfWriter pdf = TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; });
    pdf.Xref("/Root 1 0 R");
    return pdf;
}

// Damage that leaves the page dictionaries but loses the tree's root node: the pages are then
// those the scan finds.
std::string WithoutTreeNode(PdfWriter pdf)
{
    pdf.Xref("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    const size_t node = bytes.find("2 0 obj");
    bytes.erase(node, bytes.find("endobj", node) + 7 - node);
    return bytes;
}

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"TypeAfterANestedDictionary",
         [] {
             PdfWriter pdf = TwoPages([](int n) {
                 return "<</Group <</S /Transparency /CS /DeviceRGB>> /Parent 2 0 R " + Resources() + " " + Contents(n)
                        + " /Type /Page>>";
             });
             pdf.Xref("/Root 1 0 R");
             return pdf.Bytes();
         },
         2, true},
        {"TypeAfterTheResourcesDeepInAnArray",
         [] {
             PdfWriter pdf = TwoPages([](int n) {
                 return "<< " + Resources() + " /Annots [<</Subtype/Text/Rect [0 0 9 9]/C [1 0 0]>>] " + Contents(n)
                        + "/Parent 2 0 R/Type%comment\n/Page>>";
             });
             pdf.Xref("/Root 1 0 R");
             return pdf.Bytes();
         },
         2, true},
        {"HeaderTokensOnLinesOfTheirOwn",
         [] {
             PdfWriter pdf =
                 TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; });
             pdf.Xref("/Root 1 0 R");
             std::string bytes = Replaced(pdf.Bytes(), "4 0 obj", "4\n0\nobj");
             bytes = Replaced(bytes, "6 0 obj", "6\t0\tobj");
             return Replaced(bytes, "7 0 obj", "7 0\nobj");
         },
         2, true},
        // A stream whose header is split is still a stream: its wrong /Length is mended.
        {"StreamWithSplitHeaderAndWrongLength",
         [] {
             std::string bytes = Replaced(PlainPages().Bytes(), "7 0 obj", "7\n0\nobj");
             const size_t length = bytes.find("/Length ", bytes.find("7\n0\nobj"));
             bytes.replace(length, 10, "/Length 99");
             return bytes;
         },
         2, true},
        {"ObjectStreamWithSplitHeader",
         [] {
             PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
             pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
             pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
             pdf.Packed(20, 2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]>>");
             for (int number : {4, 6}) {
                 pdf.Packed(20, number, "<</Type/Page/Parent 2 0 R" + Resources() + Contents(number) + ">>");
                 pdf.Stream(number + 1, Content(number));
             }
             pdf.WriteObjectStreams();
             pdf.XrefStream(21, "/Root 1 0 R");
             return Replaced(pdf.Bytes(), "20 0 obj", "20\n0\nobj");
         },
         2, true, "/Kids [4 0 R 6 0 R  ]"},
        {"HeaderAndReferencesSplitOverLines",
         [] {
             PdfWriter pdf = TwoPages([](int n) {
                 return "<<\n/Type\n/Page\n/Parent\n2\n0\nR\n" + Resources() + "\n" + Contents(n) + ">>";
             });
             pdf.Xref("/Root 1 0 R");
             std::string bytes = pdf.Bytes();
             for (const char* header : {"1 0 obj", "2 0 obj", "3 0 obj", "4 0 obj", "5 0 obj", "6 0 obj", "7 0 obj"})
                 bytes = Replaced(bytes, header, std::string(1, header[0]) + "\r\n0\r\nobj");
             return bytes;
         },
         2, true},
        {"HeaderSplitByAComment",
         [] {
             PdfWriter pdf =
                 TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; });
             pdf.Xref("/Root 1 0 R");
             std::string bytes = pdf.Bytes();
             bytes.replace(bytes.find("6 0 obj"), 7, "6 0 % the page\nobj");
             return bytes;
         },
         2, true},
        // An object stream written unfiltered, a comment that looks like a header before or
        // after each of its objects (offsets pointing at the comment or past it): readers pass
        // over the comments, and the catalog keeps its entries.
        {"CommentsAroundTheObjectsOfAnObjectStream",
         [] {
             PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
             pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
             const std::vector<std::pair<int, std::string>> objects = {
                 {1, "% 1 0 obj\n<</Type/Catalog/Pages 2 0 R/PageMode/UseNone>>\n"},
                 {2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]>>\n% 4 0 obj\n"},
                 {4, "<</Type/Page/Parent 2 0 R" + Resources() + Contents(4) + ">>\n"},
                 {6, "% 6 0 obj\n<</Type/Page/Rotate 90/Parent 2 0 R" + Resources() + Contents(6) + ">>\n"},
             };
             for (const auto& [number, body] : objects)
                 pdf.Packed(20, number, body);
             // The index on a line of its own, so that each comment begins a line.
             ObjectStreamData packed = PackObjects(objects);
             packed.data.insert(packed.first++, "\n");
             pdf.Object(20, "<</Type/ObjStm/N 4/First " + std::to_string(packed.first) + "/Length "
                                + std::to_string(packed.data.size()) + ">>\nstream\n" + packed.data + "\nendstream");
             for (int number : {4, 6})
                 pdf.Stream(number + 1, Content(number));
             pdf.XrefStream(21, "/Root 1 0 R");
             return pdf.Bytes();
         },
         2, true, "/PageMode/UseNone", "Page    2 rot:   90"},
        // Names that begin with /Page are no page type: with the tree's node lost, each of them
        // would add its object as a page.
        {"CatalogNamesThatBeginWithPage",
         [] {
             return WithoutTreeNode(
                 TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; },
                          "<</Type/Catalog/PageMode/UseNone/Pages 2 0 R/PageLayout/OneColumn"
                          "/PageLabels <</Nums [0 <</S /D>>]>>>>"));
         },
         2, false},
        {"OptionalContentUsageAndMetadataText",
         [] {
             PdfWriter pdf =
                 TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; },
                          "<</Type/Catalog/Pages 2 0 R/OCProperties <</OCGs [8 0 R]/D <</Order [8 0 R]>>>>"
                          "/Metadata 10 0 R>>");
             pdf.Object(8, "<</Type/OCG/Name (Header)/Usage <</PageElement <</Subtype /HF>>>>>>");
             pdf.Stream(10, "<x:xmpmeta><pdfx:Note>/Type /PageProperties and /Type /Page</pdfx:Note></x:xmpmeta>",
                        "/Type/Metadata/Subtype/XML");
             return WithoutTreeNode(pdf);
         },
         2, false},
        // Objects whose endobj is damaged or missing end at the next object header, a stream
        // after its "endstream".
        {"DamagedEndKeywords",
         [] {
             PdfWriter pdf = PlainPages();
             std::string bytes = pdf.Bytes();
             bytes.replace(bytes.find("endobj", bytes.find("4 0 obj")), 6, "enwobj");
             const size_t stream = bytes.find("endstream", bytes.find("7 0 obj"));
             bytes.replace(stream, 16, "enxstream\nenxobj");
             return bytes;
         },
         2, true},
        {"StreamsWithoutEndobj",
         [] {
             PdfWriter pdf = PlainPages();
             std::string bytes = pdf.Bytes();
             bytes.replace(bytes.find("endobj", bytes.find("5 0 obj")), 6, "      ");
             bytes.replace(bytes.find("endobj", bytes.find("7 0 obj")), 6, "%note ");
             return bytes;
         },
         2, true},
        // Dictionaries without their endobj (the font and both pages) end at the next header:
        // the source's own font and pages are kept, not stand-ins and pages rebuilt from content.
        {"DictionariesWithoutEndobj",
         [] {
             std::string bytes = PlainPages().Bytes();
             for (const char* header : {"3 0 obj", "4 0 obj", "6 0 obj"})
                 bytes.replace(bytes.find("endobj", bytes.find(header)), 6, "      ");
             return bytes;
         },
         2, true, "3 0 obj\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>\n      \nendobj\n"},
        // Headers with a damaged number: the table still tells where those objects lie.
        {"DamagedHeaderNumbers",
         [] { return Replaced(Replaced(PlainPages().Bytes(), "4 0 obj", "x 0 obj"), "7 0 obj", "7 x obj"); }, 2, true},
        // The "[" of the tree's /Kids lost: its references are still followed.
        {"KidsArrayWithoutItsOpening",
         [] {
             PdfWriter pdf =
                 TwoPages([](int n) { return "<</Type/Page/Parent 2 0 R" + Resources() + Contents(n) + ">>"; });
             pdf.Xref("/Root 1 0 R");
             return Replaced(pdf.Bytes(), "/Kids [", std::string("/Kids \0", 7));
         },
         2, false},
    };
    return shapes;
}

class ScanTokensShapes : public ScanTokens, public ::testing::WithParamInterface<Shape> {};

} // namespace

TEST_P(ScanTokensShapes, OutputShowsThePagesOfTheSource)
{
    const Shape& shape = GetParam();
    const std::string bytes = shape.source();
    if (shape.intact) {
        ASSERT_EQ(SourcePages(bytes), shape.pages);
    }
    ExpectReadable(bytes, shape.pages);
    if (shape.outputHolds) {
        EXPECT_NE(ReadFileBytes(lastJob.outputPath).find(shape.outputHolds), std::string::npos);
    }
    if (shape.pagesShow) {
        const std::string source = dir.Path("source-view.pdf");
        ASSERT_NE(PagesView(source).find(shape.pagesShow), std::string::npos);
        EXPECT_NE(PagesView(lastJob.outputPath).find(shape.pagesShow), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScanTokensShapes, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// Our own output writes inherited entries right after a page's "<<", before its /Type: rebuilt
// again, it keeps its pages.
TEST_F(ScanTokens, RebuiltFileRebuiltAgainKeepsItsPages)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]" + Resources() + ">>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int number : {4, 6}) {
        pdf.Object(number, "<</Type/Page/Parent 2 0 R" + Contents(number) + ">>");
        pdf.Stream(number + 1, Content(number));
    }
    pdf.Xref("/Root 1 0 R");
    ExpectReadable(pdf.Bytes(), 2, {"Page 4", "Page 6"});
    const std::string once = ReadFileBytes(lastJob.outputPath);
    ASSERT_NE(once.find("<</Resources <<"), std::string::npos) << once;
    ExpectReadable(once, 2, {"Page 4", "Page 6"});
}

// With the catalog lost, the /Kids array alone gives the order of the pages: its references
// are read as tokens, however they are spaced.
TEST_F(ScanTokens, KidsReferencesSpacedApartKeepTheirOrder)
{
    PdfWriter pdf;
    pdf.Object(2, "<</Type/Pages/Kids [6  0 R\r4\t0\nR]/Count 2/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int number : {4, 6}) {
        pdf.Object(number, "<</Type/Page/Parent 2 0 R" + Resources() + Contents(number) + ">>");
        pdf.Stream(number + 1, Content(number));
    }
    ExpectReadable(pdf.Bytes(), 2);
    ExpectPageTexts({"Page 6", "Page 4"});
}
