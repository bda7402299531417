// Files whose pages, page tree and catalog lie in compressed object streams, intact and
// damaged, rebuilt and then opened by other readers: qpdf must find no fault, pdfinfo must
// count the source's pages and pdftotext must find their text.
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

std::string PageText(int n)
{
    return "Page " + std::to_string(n) + " text";
}

std::vector<std::string> PageTexts(int count)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= count; ++n)
        texts.push_back(PageText(n));
    return texts;
}

// Page n is object 2n + 2 with contents 2n + 3; catalog 1, page tree 2, font 3. Each page
// repeats the same resources, as many producers write them.
std::string PageDictionary(int n)
{
    return "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 3 0 R>>/ProcSet [/PDF "
           "/Text]>>/Contents "
           + std::to_string(2 * n + 3) + " 0 R>>";
}

std::string Content(int n)
{
    return "BT /F1 18 Tf 72 700 Td (" + PageText(n) + ") Tj ET";
}

std::string Kids(int count)
{
    std::string kids;
    for (int n = 1; n <= count; ++n)
        kids += std::to_string(2 * n + 2) + " 0 R ";
    return "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(count) + ">>";
}

const std::string kCatalog = "<</Type/Catalog/Pages 2 0 R>>";
const std::string kFont = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>";

// A classic file of `count` pages, all objects direct.
std::string PlainPages(int count)
{
    PdfWriter pdf;
    pdf.Object(1, kCatalog);
    pdf.Object(2, Kids(count));
    pdf.Object(3, kFont);
    for (int n = 1; n <= count; ++n) {
        pdf.Object(2 * n + 2, PageDictionary(n));
        pdf.Stream(2 * n + 3, Content(n));
    }
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// Contents direct, then one object stream (object 100) holding the catalog, the page tree,
// the font, the pages and a long last object of text that hardly compresses, then a
// cross-reference stream: damage near the end of the stream's data hits only that object.
std::string PackedPagesWithTail(int count)
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    for (int n = 1; n <= count; ++n)
        pdf.Stream(2 * n + 3, Content(n));
    pdf.Packed(100, 1, kCatalog);
    pdf.Packed(100, 2, Kids(count));
    pdf.Packed(100, 3, kFont);
    for (int n = 1; n <= count; ++n)
        pdf.Packed(100, 2 * n + 2, PageDictionary(n));
    std::string tail;
    uint32_t seed = 12345;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245 + 12345;
        tail += static_cast<char>('a' + (seed >> 16) % 26);
    }
    pdf.Packed(100, 90, "<</Notes (" + tail + ")>>");
    pdf.WriteObjectStreams();
    pdf.XrefStream(101, "/Root 1 0 R/ID [<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>]");
    return pdf.Bytes();
}

// Where the data of object stream 100 begins.
size_t StreamDataStart(const std::string& bytes)
{
    return bytes.find("stream\n", bytes.find("100 0 obj")) + 7;
}

class ObjectStreamReaders : public ReaderCheckedTest {
protected:
    // The damaged stream gave its complete objects, not its cut last one, and was not copied.
    void ExpectOnlyCompleteObjectsRecovered()
    {
        std::string output = ReadFileBytes(lastJob.outputPath);
        EXPECT_NE(output.find("\n4 0 obj\n<</Type/Page/"), std::string::npos);
        EXPECT_EQ(output.find("90 0 obj"), std::string::npos);
        EXPECT_EQ(output.find("/ObjStm"), std::string::npos);
    }

    // The file qpdf writes from `plain` with object streams generated.
    std::string WithGeneratedObjectStreams(const std::string& plain)
    {
        WriteFileBytes(dir.Path("plain.pdf"), plain);
        auto [status, text] = RunCommand("qpdf --object-streams=generate '" + dir.Path("plain.pdf") + "' '"
                                         + dir.Path("packed.pdf") + "'");
        EXPECT_EQ(status, 0) << text;
        std::string packed = ReadFileBytes(dir.Path("packed.pdf"));
        EXPECT_NE(packed.find("/ObjStm"), std::string::npos);
        return packed;
    }
};

} // namespace

TEST_F(ObjectStreamReaders, QpdfObjectStreamsOfAManyPageFile)
{
    ExpectReadable(WithGeneratedObjectStreams(PlainPages(12)), 12, PageTexts(12));
}

// Page dictionaries repeating their resources compress far better than 16 to 1; every page
// must still come back.
TEST_F(ObjectStreamReaders, IntactFileOfMoreThanAHundredPages)
{
    ExpectReadable(WithGeneratedObjectStreams(PlainPages(150)), 150, PageTexts(150));
}

TEST_F(ObjectStreamReaders, HandBuiltStreamWithPageAndCatalogAndPredictedXrefStream)
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    pdf.Stream(5, Content(1));
    pdf.Packed(6, 1, kCatalog);
    pdf.Packed(6, 4, PageDictionary(1));
    pdf.Packed(6, 2, Kids(1));
    pdf.Packed(6, 3, kFont);
    pdf.WriteObjectStreams();
    pdf.XrefStream(7, "/Root 1 0 R");
    ExpectReadable(pdf.Bytes(), 1, {PageText(1)});
}

TEST_F(ObjectStreamReaders, StreamCutByTheEndOfTheFile)
{
    std::string bytes = PackedPagesWithTail(3);
    bytes.resize(StreamDataStart(bytes) + 1500);
    ExpectReadable(bytes, 3, PageTexts(3));
    ExpectOnlyCompleteObjectsRecovered();
}

TEST_F(ObjectStreamReaders, StreamWithOverwrittenBytes)
{
    std::string bytes = PackedPagesWithTail(3);
    bytes.replace(StreamDataStart(bytes) + 1500, 200, std::string(200, '\xAA'));
    ExpectReadable(bytes, 3, PageTexts(3));
    ExpectOnlyCompleteObjectsRecovered();
}
