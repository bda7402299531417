// Files that went through a line-end conversion (every bare LF turned into CR LF): their
// streams are restored to the original bytes, while a file that merely ends its lines with
// CR LF is copied as before. The expected outputs were worked out by hand from the rebuilt
// file's layout: header (14 bytes), copied objects newest first, page-tree root, catalog,
// table by number, trailer.
#include <string>
#include <vector>
#include <zlib.h>

#include "EngineTestSupport.h"
#include "TestPdf.h"
#include "engine/LineEndRestore.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

size_t CrLfPairs(const std::string& bytes)
{
    return CountCrLf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Lines of page text, as a content stream holds them; `seed` varies the numbers.
std::string TextLines(int seed, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "BT /F1 12 Tf " + std::to_string((seed * 7919 + i * 104729) % 500) + " " + std::to_string(700 - 12 * i)
                + " Td (Line " + std::to_string(i * seed) + ") Tj ET\n";
    return text;
}

// The first text of `count` lines (and the tail) whose zlib data holds exactly `pairs` CR LF
// pairs of its own and also bare LFs, so that its conversion leaves choices to be made.
std::string TextWithCrLfInItsFlate(size_t pairs, int count, const std::string& tail = "")
{
    for (int seed = 1; seed < 100000; ++seed) {
        std::string text = TextLines(seed, count) + tail;
        std::string data = Deflate(text);
        if (CrLfPairs(data) == pairs && ConvertedLineEnds(data).size() > data.size() + pairs)
            return text;
    }
    return {};
}

std::optional<std::string> RestoredFlate(const std::string& converted, std::optional<uint64_t> declared,
                                         RestoreWork work = {})
{
    std::optional<std::vector<uint8_t>> restored =
        RestoreFlate(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), declared, work);
    if (!restored)
        return std::nullopt;
    return std::string(restored->begin(), restored->end());
}

std::optional<std::string> RestoredByLength(const std::string& converted, uint64_t declared)
{
    std::optional<std::vector<uint8_t>> restored =
        RestoreByLength(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), declared);
    if (!restored)
        return std::nullopt;
    return std::string(restored->begin(), restored->end());
}

// Catalog 1, page-tree node 2 and page 3 of a little file whose content stream 4 follows.
const std::string kHead = "%PDF-1.4\n"
                          "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                          "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
                          "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n";
const std::string kTrailer = "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n0\n%%EOF\n";

// The rebuilt little file after its stream 4 (which starts at 14 and runs `streamSize` bytes,
// endobj and its line end included), with the page's line ends as the source wrote them.
std::string LittleFileAfterStream(size_t streamSize)
{
    const size_t page = 14 + streamSize;
    const size_t root = page + 60;
    const size_t catalog = root + 66;
    auto entry = [](size_t offset) {
        std::string digits = std::to_string(offset);
        return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    };
    return "3 0 obj\r\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\r\nendobj\n"
           "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
           "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
           "\nxref\n0 7\n"
           + kFree + entry(catalog) + kFree + entry(page) + entry(14) + kFree + entry(root)
           + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n" + std::to_string(catalog + 47) + "\n%%EOF\n";
}

class LineEndRestore : public ReaderCheckedTest {};

} // namespace

// Converted Flate data comes back byte for byte: without CR LF pairs of its own, and with one
// or two that the search must keep (found among texts tried in turn, the property asserted).
// With /Length the number of CRs to keep is known; without it the search finds it too.
TEST(LineEndRestoreData, FlateDataComesBackWhole)
{
    const std::string plain = Deflate(TextLines(1, 60));
    ASSERT_EQ(CrLfPairs(plain), 0u);
    ASSERT_GT(ConvertedLineEnds(plain).size(), plain.size());
    const std::string onePair = Deflate(TextWithCrLfInItsFlate(1, 60));
    ASSERT_EQ(CrLfPairs(onePair), 1u);
    const std::string twoPairs = Deflate(TextWithCrLfInItsFlate(2, 120));
    ASSERT_EQ(CrLfPairs(twoPairs), 2u);
    for (const std::string& data : {plain, onePair, twoPairs}) {
        // The line end before "endstream" is taken with the data, as a stream holds it.
        const std::string converted = ConvertedLineEnds(data + "\n");
        EXPECT_EQ(RestoredFlate(converted, data.size()), data) << CrLfPairs(data);
        EXPECT_EQ(RestoredFlate(converted, std::nullopt), data) << CrLfPairs(data);
        // A /Length that promises the wrong number of kept CRs costs time, not the answer.
        EXPECT_EQ(RestoredFlate(converted, data.size() + 1), data) << CrLfPairs(data);
    }
    // Once the job's allowance is spent, only data that needs no choice comes back.
    RestoreWork spent;
    spent.nJobAllowance = 0;
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(plain + "\n"), plain.size(), spent), plain);
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(onePair + "\n"), onePair.size(), spent), std::nullopt);
    // Data that no choice makes inflate, and zlib data cut short: nothing is claimed.
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds("not zlib\n at all\n"), std::nullopt), std::nullopt);
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(plain.substr(0, plain.size() / 2)), std::nullopt), std::nullopt);
}

// Other data is restored only when /Length proves it: every CR LF pair then lost its CR.
TEST(LineEndRestoreData, OtherDataNeedsAnExactLength)
{
    const struct {
        const char* name;
        std::string converted;
        uint64_t declared;
        std::optional<std::string> restored;
    } cases[] = {
        {"LinesAndLineEnd", "BT\r\nET\r\nq Q\r\n", 9, "BT\nET\nq Q"},
        {"NoLineEndBeforeEndstream", "A\r\nB", 3, "A\nB"},
        {"OriginalCrLfInside", "BT\r\nET\r\n", 6, std::nullopt},
        // Data that ended with a CR (or with an LF and no line end followed) looks the same.
        {"DataEndingWithCrOrLf", "AB\r\n", 3, std::nullopt},
        {"NothingAdded", "BT ET\r\n", 5, std::nullopt},
        {"LengthTooShort", "BT\r\nET\r\n", 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoredByLength(c.converted, c.declared), c.restored) << c.name;
}

// An uncompressed stream of a converted file is written with its original bytes and /Length;
// the rest of the file is copied with its CR LF line ends. Stream 4 at 14 (55 bytes).
TEST_F(LineEndRestore, UncompressedStreamOfAConvertedFile)
{
    const std::string source =
        ConvertedLineEnds(kHead + "4 0 obj\n<</Length 5>>\nstream\nBT\nET\nendstream\nendobj\n" + kTrailer);
    RepairRun run = Repair(source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + "4 0 obj\r\n<</Length 5>>\r\nstream\r\nBT\nET\nendstream\nendobj\n"
                              + LittleFileAfterStream(55));
}

// A file that only ends its lines with CR LF, its stream data too (counted by /Length), is no
// converted file: everything is copied byte for byte, as it always was. Stream 4 at 14 (58 bytes).
TEST_F(LineEndRestore, CrLfLineEndsAloneAreCopiedAsBefore)
{
    const std::string source =
        ConvertedLineEnds(kHead + "4 0 obj\n<</Length 6>>\nstream\nBT\r\nET\nendstream\nendobj\n" + kTrailer);
    ASSERT_NE(source.find("<</Length 6>>\r\nstream\r\nBT\r\nET\r\nendstream"), std::string::npos);
    RepairRun run = Repair(source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + "4 0 obj\r\n<</Length 6>>\r\nstream\r\nBT\r\nET\r\nendstream\r\nendobj\n"
                              + LittleFileAfterStream(58));
}

// A converted file whose deflated content stream held CR LF pairs of its own: the stream is
// written with its original data, which inflates to the page's text, and readers show it.
// The page's second, uncompressed content stream shows the conversion: the deflated one,
// longer than /Length by fewer bytes than its CR LF pairs, does not.
TEST_F(LineEndRestore, DeflatedContentStreamOfAConvertedFile)
{
    const std::string text = TextWithCrLfInItsFlate(1, 60, "BT /F1 18 Tf 72 100 Td (Restored page) Tj ET\n");
    const std::string data = Deflate(text);
    ASSERT_GE(CrLfPairs(data), 1u);
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 5 0 R>>>>/Contents [4 0 R 6 0 R]>>");
    pdf.Object(4,
               "<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    pdf.Object(5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Stream(6, "q\nQ");
    pdf.Xref("/Root 1 0 R");
    ExpectReadable(ConvertedLineEnds(pdf.Bytes()), 1, {"Restored page"});
    const std::string output = ReadFileBytes(lastJob.outputPath);
    const std::string head =
        "4 0 obj\r\n<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\r\nstream\r\n";
    const size_t at = output.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(output.substr(at + head.size(), data.size() + 11), data + "\nendstream\n");
    EXPECT_EQ(Inflate(output.substr(at + head.size(), data.size())), text);
}

namespace {

// Catalog 1, page tree 2, font 3 and the pages packed in object stream 100; page n's content
// stream 2n + 3 lies outside it.
PdfWriter ObjectStreamFile(int pages)
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    std::string kids;
    for (int n = 1; n <= pages; ++n)
        kids += std::to_string(2 * n + 2) + " 0 R ";
    pdf.Packed(100, 1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Packed(100, 2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + ">>");
    pdf.Packed(100, 3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int n = 1; n <= pages; ++n) {
        pdf.Packed(100, 2 * n + 2,
                   "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 3 0 R>>>>/Contents "
                       + std::to_string(2 * n + 3) + " 0 R>>");
        pdf.Stream(2 * n + 3, "BT /F1 18 Tf 72 700 Td (Page " + std::to_string(n) + " text) Tj ET");
    }
    pdf.WriteObjectStreams();
    pdf.XrefStream(101, "/Root 1 0 R");
    return pdf;
}

} // namespace

// A converted file whose pages, page tree and catalog lie in an object stream: the stream is
// restored, so its objects, and with them the pages, come back. The first page count whose
// object stream data holds an LF is taken: converted, that data inflates no more.
TEST_F(LineEndRestore, ObjectStreamFileGetsItsPagesBack)
{
    for (int pages = 20; pages < 200; ++pages) {
        PdfWriter pdf = ObjectStreamFile(pages);
        const std::string& bytes = pdf.Bytes();
        const size_t data = bytes.find("stream\n", bytes.find("/ObjStm")) + 7;
        if (bytes.find('\n', data) == bytes.find("\nendstream", data))
            continue;
        std::vector<std::string> texts;
        for (int n = 1; n <= pages; ++n)
            texts.push_back("Page " + std::to_string(n) + " text");
        ExpectReadable(ConvertedLineEnds(bytes), pages, texts);
        return;
    }
    FAIL() << "no object stream data held an LF";
}
