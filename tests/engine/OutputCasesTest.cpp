// Whole output files for small damaged sources. Every expected text was worked out by hand
// from the layout of the rebuilt file: header, copied objects newest first, page-tree root,
// catalog, cross-reference section, trailer, tail.
#include <string>

#include "EngineTestSupport.h"

namespace {

using namespace std::string_literals;

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

std::string Frees(int n)
{
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += kFree;
    return lines;
}

// A complete little file: catalog 1, page-tree node 2, page 3, content stream 4.
const std::string kCatalog1 = "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
const std::string kTree2 = "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n";
const std::string kPage3 = "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n";
const std::string kStream4 = "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n";
const std::string kTrailer = "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n0\n%%EOF\n";
const std::string kSmallFile = "%PDF-1.4\n" + kCatalog1 + kTree2 + kPage3 + kStream4 + kTrailer;

// Its rebuilt body: 4 at 14, the page at 66 pointing to the new root 6 at 124, catalog 1 at 190.
const std::string kSmallBody = kHeader
                               + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n"
                                 "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n"
                                 "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                                 "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n";
const std::string kSmallNumberedXref = "\nxref\n0 7\n" + kFree + "0000000190 00000 n \n" + kFree
                                       + "0000000066 00000 n \n0000000014 00000 n \n" + kFree + "0000000124 00000 n \n";
const std::string kSmallOutput =
    kSmallBody + kSmallNumberedXref + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n237\n%%EOF\n";

// The expected output of a source that yields no page: there is none, the job fails.
const std::string kNoPage;

// Appends a comment line that brings source to `length` bytes.
void PadTo(std::string& source, size_t length)
{
    ASSERT_GE(length, source.size() + 2);
    source += "%" + std::string(length - source.size() - 2, '-') + "\n";
}

// Appends piece so that its first `keyword` lands at offset `at` of the source.
void Place(std::string& source, const std::string& piece, const std::string& keyword, size_t at)
{
    PadTo(source, at - piece.find(keyword));
    source += piece;
    ASSERT_EQ(source.find(keyword, at - piece.find(keyword)), at);
}

struct OutputCase {
    const char* name;
    std::string source;
    std::string expected; // the whole output, or kNoPage
};

std::vector<OutputCase> Cases()
{
    std::vector<OutputCase> cases;

    cases.push_back({"EightByteSourceHasNoPage", "%PDF-1.7", kNoPage});

    cases.push_back({"SmallFileIsRebuilt", kSmallFile, kSmallOutput});

    // Object 4 rewritten by an update: both versions are copied, the newer first, and the
    // table points to the newer one.
    cases.push_back({"IncrementalUpdateCopiesBothVersions",
                     kSmallFile
                         + "4 0 obj\n<</Length 3>>\nstream\nq Q\nendstream\nendobj\n"
                           "trailer\n<</Size 5/Root 1 0 R/Prev 200>>\nstartxref\n300\n%%EOF\n",
                     kHeader + "4 0 obj\n<</Length 3>>\nstream\nq Q\nendstream\nendobj\n" + kStream4
                         + "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n"
                           "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
                           "\nxref\n0 7\n"
                         + kFree + "0000000240 00000 n \n" + kFree + "0000000116 00000 n \n0000000014 00000 n \n"
                         + kFree
                         + "0000000174 00000 n \n"
                           " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n287\n%%EOF\n"});

    // One /Parent per 512-byte chunk is rewritten: page 3 has two in one chunk; page 5 has
    // one cut by the chunk boundary (kept) and a whole one in the next chunk (rewritten).
    {
        std::string page5Head = "5 0 obj\n<</Type/Page/F (" + std::string(484, 'x') + ")";
        cases.push_back({"ParentRewriteOncePerChunk",
                         "%PDF-1.4\n3 0 obj\n<</Type/Page/Parent 2 0 R/Parent 2 0 R>>\nendobj\n" + page5Head
                             + "/Parent 2 0 R/Parent 2 0 R>>\nendobj\n",
                         kHeader + page5Head + "/Parent 2 0 R/Parent 7 0 R>>\nendobj\n"
                             + "3 0 obj\n<</Type/Page/Parent 7 0 R/Parent 2 0 R>>\nendobj\n"
                               "7 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R 5 0 R  ]\n/Count 2\n>>\nendobj\n"
                               "8 0 obj\n<</Type/Catalog/Pages 7 0 R\n>>\nendobj\n"
                               "\nxref\n0 9\n"
                             + Frees(3) + "0000000559 00000 n \n" + kFree + "0000000014 00000 n \n" + kFree
                             + "0000000615 00000 n \n0000000687 00000 n \n"
                               " \ntrailer\n<< \n/Size 9 \n/Root 8 0 R  \r\n>>\nstartxref\n734\n%%EOF\n"});
    }

    // An /ID array with spaces is written whole, and the /Encrypt after it is still read.
    cases.push_back({"TrailerIdWithSpacesAndEncryptAfterIt",
                     "%PDF-1.4\n" + kCatalog1 + kTree2 + kPage3 + kStream4
                         + "trailer\n<</Size 5/Root 1 0 R/ID [<0A0B> <0C0D>]/Encrypt 9 0 R>>\n",
                     kSmallBody + kSmallNumberedXref
                         + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  /Encrypt 9 0 R \r\n/ID[<0A0B> <0C0D>]\r\n>>"
                           "\nstartxref\n237\n%%EOF\n"});

    // An /ID array that does not close within 1024 bytes is left out.
    cases.push_back({"UnclosedIdIsLeftOut",
                     "%PDF-1.4\n" + kCatalog1 + kTree2 + kPage3 + kStream4 + "trailer\n<</Size 5/Root 1 0 R/ID [<0A0B> "
                         + std::string(1100, 'x') + ">>\n",
                     kSmallOutput});

    // A "<</DecodeParms" (as cross-reference streams begin) puts nothing of the source into
    // the trailer: it carries only the entries read from the source's trailer.
    cases.push_back({"DecodeParmsAddsNothingToTrailer",
                     "%PDF-1.4\n" + kCatalog1 + kTree2 + kPage3
                         + "4 0 obj\n<</DecodeParms<</Columns 4>>/Length 5>>\nstream\nBT ET\nendstream\nendobj\n"
                           "trailer\n<</Size 5/Root 1 0 R>>",
                     kHeader + "4 0 obj\n<</DecodeParms<</Columns 4>>/Length 5>>\nstream\nBT ET\nendstream\nendobj\n"
                         + "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n"
                           "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
                           "\nxref\n0 7\n"
                         + kFree + "0000000216 00000 n \n" + kFree + "0000000092 00000 n \n0000000014 00000 n \n"
                         + kFree
                         + "0000000150 00000 n \n"
                           " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n263\n%%EOF\n"});

    // A "Kids" before any object header or endobj: the holder walk reaches offset 0 and the
    // scan ends there, so the page after it is never seen.
    cases.push_back({"KidsBeforeAnyObjectEndsScan",
                     "%PDF-1.4\n<</Kids [1 0 R]>>\n1 0 obj\n<</Type/Page>>\nendobj\ntrailer\n<</Size 2/Root 1 0 R>>\n",
                     kNoPage});

    // Without page dictionaries and without a catalog, the /Kids references serve in their
    // own order; the objects are not pages, so their /Parent stays.
    cases.push_back({"KidsServeWhenNoPageDictionary",
                     "%PDF-1.4\n2 0 obj\n<</Kids [3 0 R 5 0 R]>>\nendobj\n3 0 obj\n<</Parent 2 0 R>>\nendobj\n"
                     "5 0 obj\n<</Parent 2 0 R>>\nendobj\n",
                     kHeader + "5 0 obj\n<</Parent 2 0 R>>\nendobj\n3 0 obj\n<</Parent 2 0 R>>\nendobj\n"
                         + "7 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R 5 0 R  ]\n/Count 2\n>>\nendobj\n"
                           "8 0 obj\n<</Type/Catalog/Pages 7 0 R\n>>\nendobj\n"
                           "\nxref\n0 9\n"
                         + Frees(3) + "0000000047 00000 n \n" + kFree + "0000000014 00000 n \n" + kFree
                         + "0000000080 00000 n \n0000000152 00000 n \n"
                           " \ntrailer\n<< \n/Size 9 \n/Root 8 0 R  \r\n>>\nstartxref\n199\n%%EOF\n"});

    // A page of the tree naming a content stream that was not recorded keeps its place and the
    // streams that were: the lost reference leaves its array (6 blanks in its place), so the
    // page is 8 bytes longer than kPage3 and the root goes to 132, the catalog to 198.
    cases.push_back(
        {"TreePageWithLostContentKeepsTheRest",
         "%PDF-1.4\n" + kCatalog1 + kTree2 + "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents [4 0 R 7 0 R]>>\nendobj\n"
             + kStream4 + kTrailer,
         kHeader + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n"
             + "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents [4 0 R]      >>\nendobj\n"
               "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
               "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
               "\nxref\n0 7\n"
             + kFree + "0000000198 00000 n \n" + kFree + "0000000066 00000 n \n0000000014 00000 n \n" + kFree
             + "0000000132 00000 n \n" + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n245\n%%EOF\n"});

    // Its only content stream lost, the page is kept empty: its /Contents entry is blanked.
    {
        std::string output = kSmallOutput;
        output.replace(output.find("/Contents 4 0 R>>"), 15, std::string(15, ' '));
        cases.push_back({"TreePageWithItsOnlyContentLostIsKeptEmpty",
                         "%PDF-1.4\n" + kCatalog1 + kTree2
                             + "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 7 0 R>>\nendobj\n" + kStream4 + kTrailer,
                         output});
    }

    // /Type/Catalog/PageMode: the type look-back takes the catalog for a page, but the intact
    // page tree does not reach it, so it stays out. The new catalog keeps its /PageMode on a
    // line of its own (22 bytes more), so the table starts at 259.
    cases.push_back({"CatalogWithPageModeStaysOutOfAnIntactTree",
                     "%PDF-1.4\n1 0 obj\n<</Type/Catalog/PageMode/UseOutlines/Pages 2 0 R>>\nendobj\n" + kTree2 + kPage3
                         + kStream4 + kTrailer,
                     kHeader
                         + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n"
                           "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n"
                           "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n/PageMode/UseOutlines\n>>\nendobj\n"
                         + kSmallNumberedXref
                         + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n259\n%%EOF\n"});

    // What the new tree, catalog and trailer carry over: page 3 lacks the /MediaBox and /Rotate
    // of node 2, which the flat tree replaces, and gets them right after its "<<"; the catalog
    // keeps its /PageMode and /Outlines, a line each; the trailer names the /Info 6 of the
    // source's. The info 6 lies at 14, the outline 5 at 44, the page at 86, the root 8 at 162,
    // the catalog at 228 and the table at 313.
    cases.push_back({"InheritedAttributesCatalogEntriesAndInfo",
                     "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R/PageMode/UseOutlines/Outlines 5 0 R>>\nendobj\n"
                     "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 595 842]/Rotate 90>>\nendobj\n"
                     "3 0 obj\n<</Type/Page/Parent 2 0 R>>\nendobj\n5 0 obj\n<</Type/Outlines/Count 0>>\nendobj\n"
                     "6 0 obj\n<</Title (T)>>\nendobj\ntrailer\n<</Size 7/Root 1 0 R/Info 6 0 R>>\n",
                     kHeader
                         + "6 0 obj\n<</Title (T)>>\nendobj\n5 0 obj\n<</Type/Outlines/Count 0>>\nendobj\n"
                           "3 0 obj\n<</MediaBox [0 0 595 842]/Rotate 90/Type/Page/Parent 8 0 R>>\nendobj\n"
                           "8 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "1 0 obj\n<</Type/Catalog/Pages 8 0 R\n/PageMode/UseOutlines\n/Outlines 5 0 R\n>>\nendobj\n"
                           "\nxref\n0 9\n"
                         + kFree + "0000000228 00000 n \n" + kFree + "0000000086 00000 n \n" + kFree
                         + "0000000044 00000 n \n0000000014 00000 n \n" + kFree + "0000000162 00000 n \n"
                         + " \ntrailer\n<< \n/Size 9 \n/Root 1 0 R  \n/Info 6 0 R  \r\n>>\nstartxref\n313\n%%EOF\n"});

    // Generation 1 is not recorded; an object whose endobj is missing ends where the next
    // header begins (3, 13 bytes, at 44 after the page), as readers end it; a header after an
    // endobj on one line reads as number 0, which Step 2 leaves out. The page 4 takes 30 bytes.
    cases.push_back(
        {"GenerationsAndUnclosedHeaders",
         "%PDF-1.4\n7 1 obj\n<<>>\nendobj\n3 0 obj\n<<>>\n4 0 obj\n<</Type/Page>>\nendobj 13 0 obj\n<</B 2>>\nendobj\n",
         kHeader + "4 0 obj\n<</Type/Page>>\nendobj\n" + "3 0 obj\n<<>>\nendobj\n"
             + "6 0 obj\n<< \n   /Type /Pages\n   /Kids [4 0 R  ]\n/Count 1\n>>\nendobj\n"
               "7 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
               "\nxref\n0 8\n"
             + Frees(3) + "0000000044 00000 n \n0000000014 00000 n \n" + kFree
             + "0000000064 00000 n \n0000000130 00000 n \n"
             + " \ntrailer\n<< \n/Size 8 \n/Root 7 0 R  \r\n>>\nstartxref\n177\n%%EOF\n"});

    // A negative object number names no object a reader can find: it neither sets the new
    // root's number nor is listed as a page, so the only page is lost.
    cases.push_back({"NegativeObjectNumber", "%PDF-1.4\n-1 0 obj\n<</Type/Page>>\nendobj\n", kNoPage});

    // The "j" boundary test: an "obj" whose j is the first scanned byte opens an object
    // whose header began before offset 8 (the number text starts after byte 0). The page 12
    // takes 31 bytes, the root 14 (from 45) 68.
    cases.push_back({"ObjWhoseJOpensTheScan", "x12 0 obj\n<</Type/Page>>\nendobj\n",
                     kHeader + "12 0 obj\n<</Type/Page>>\nendobj\n"
                         + "14 0 obj\n<< \n   /Type /Pages\n   /Kids [12 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "15 0 obj\n<</Type/Catalog/Pages 14 0 R\n>>\nendobj\n"
                           "\nxref\n0 16\n"
                         + Frees(12) + "0000000014 00000 n \n" + kFree + "0000000045 00000 n \n0000000113 00000 n \n"
                         + " \ntrailer\n<< \n/Size 16 \n/Root 15 0 R  \r\n>>\nstartxref\n162\n%%EOF\n"});

    // The table grows with the objects written, not their numbers: a run of more than 32 free
    // numbers ends a subsection, and the next one starts at the next written number. Here 40
    // at 14 and 3 at 45, the root 42 at 75 and the catalog 43 at 149.
    cases.push_back({"LongRunOfFreeNumbersStartsASubsection",
                     "%PDF-1.4\n3 0 obj\n<</Type/Page>>\nendobj\n40 0 obj\n<</Type/Page>>\nendobj\n",
                     kHeader + "40 0 obj\n<</Type/Page>>\nendobj\n3 0 obj\n<</Type/Page>>\nendobj\n"
                         + "42 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R 40 0 R  ]\n/Count 2\n>>\nendobj\n"
                           "43 0 obj\n<</Type/Catalog/Pages 42 0 R\n>>\nendobj\n"
                           "\nxref\n0 4\n"
                         + Frees(3) + "0000000045 00000 n \n40 4\n0000000014 00000 n \n" + kFree
                         + "0000000075 00000 n \n0000000149 00000 n \n"
                         + " \ntrailer\n<< \n/Size 44 \n/Root 43 0 R  \r\n>>\nstartxref\n198\n%%EOF\n"});

    // The highest number readers accept, alone in a file of a few bytes: a subsection of its
    // own, not eight million free lines. The new root and catalog take the lowest free numbers:
    // the page at 14, the root 1 at 50, the catalog 2 at 122.
    cases.push_back({"HighestNumberTakesASubsectionOfItsOwn", "%PDF-1.4\n8388607 0 obj\n<</Type/Page>>\nendobj\n",
                     kHeader + "8388607 0 obj\n<</Type/Page>>\nendobj\n"
                         + "1 0 obj\n<< \n   /Type /Pages\n   /Kids [8388607 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "2 0 obj\n<</Type/Catalog/Pages 1 0 R\n>>\nendobj\n"
                           "\nxref\n0 3\n"
                         + kFree + "0000000050 00000 n \n0000000122 00000 n \n8388607 1\n0000000014 00000 n \n"
                         + " \ntrailer\n<< \n/Size 8388608 \n/Root 2 0 R  \r\n>>\nstartxref\n169\n%%EOF\n"});

    // A large page (copied file to file) comes out byte for byte: 70051 bytes from 14.
    {
        std::string object = "1 0 obj\n<</Type/Page/L 1>>stream\n" + std::string(70000, 'z') + "\nendstream\n";
        cases.push_back({"LargeObjectIsCopiedWhole", "%PDF-1.4\n" + object + "endobj\n",
                         kHeader + object + "endobj\n"
                             + "3 0 obj\n<< \n   /Type /Pages\n   /Kids [1 0 R  ]\n/Count 1\n>>\nendobj\n"
                               "4 0 obj\n<</Type/Catalog/Pages 3 0 R\n>>\nendobj\n"
                               "\nxref\n0 5\n"
                             + kFree + "0000000014 00000 n \n" + kFree + "0000070065 00000 n \n0000070131 00000 n \n"
                             + " \ntrailer\n<< \n/Size 5 \n/Root 4 0 R  \r\n>>\nstartxref\n70178\n%%EOF\n"});
    }

    // Keywords cut by the old 512-byte windows (at 520, 1032, 1544, 2056, 2568) are all
    // found: the rebuilt file equals the one of the small file.
    {
        std::string source = "%PDF-1.4\n";
        Place(source, kTree2, "Kids", 518);
        Place(source, kPage3, "/Page", 1030);
        Place(source, kStream4, "endobj", 1541);
        Place(source, kCatalog1, "Catalog", 2053);
        Place(source, kTrailer, "trailer", 2565);
        cases.push_back({"KeywordsAcrossOldWindowBoundaries", source, kSmallOutput});
    }

    // The engine reads the source in 1 MiB chunks from offset 8: keywords across the chunk
    // boundaries, and a page whose header lies in the chunk before its /Page.
    {
        const size_t chunk = size_t{1} << 20;
        std::string source = "%PDF-1.4\n";
        Place(source, kTree2, "Kids", 8 + chunk - 2);
        Place(source, kPage3, "/Page", 8 + 2 * chunk + 2);
        source += kStream4;
        source += kCatalog1;
        Place(source, kTrailer, "trailer", 8 + 3 * chunk - 3);
        cases.push_back({"KeywordsAcrossReadChunks", source, kSmallOutput});
    }
    return cases;
}

class OutputCases : public EngineTest, public ::testing::WithParamInterface<OutputCase> {};

} // namespace

TEST_P(OutputCases, WholeOutputMatches)
{
    RepairRun run = Repair(GetParam().source);
    if (GetParam().expected == kNoPage) {
        ExpectNoPageFailure(run, GetParam().name);
        return;
    }
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, GetParam().expected);
    EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Engine, OutputCases, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The classic cross-reference layout: entry k is the k-th copied object, the count is two
// more than the entries, and /Size comes from the source trailer.
TEST_F(EngineTest, ClassicXrefLayout)
{
    RepairRun small = Repair(kSmallFile, true);
    EXPECT_EQ(small.output, kSmallBody
                                + "\nxref\n0 4\n0000000014 00000 n \n0000000066 00000 n \n"
                                  " \ntrailer\n<< \n/Size 5 \n/Root 1 0 R  \r\n>>\nstartxref\n237\n%%EOF\n");

    // No page fails in this layout too.
    ExpectNoPageFailure(Repair("%PDF-1.7", true), "classic layout");

    // The usual /ID of two 16-byte strings without spaces: exactly its 70 bytes.
    std::string id = "[<" + std::string(32, 'A') + "><" + std::string(32, 'B') + ">]";
    RepairRun withId = Repair(
        "%PDF-1.4\n" + kCatalog1 + kTree2 + kPage3 + kStream4 + "trailer\n<</Size 5/Root 1 0 R/ID" + id + ">>\n", true);
    EXPECT_EQ(withId.output, kSmallBody
                                 + "\nxref\n0 4\n0000000014 00000 n \n0000000066 00000 n \n"
                                   " \ntrailer\n<< \n/Size 5 \n/Root 1 0 R  \n/ID"
                                 + id + "\r\n>>\nstartxref\n237\n%%EOF\n");
}

// The version digits of the header: 1.0 to 1.7 are kept, anything else becomes 1.4. Each
// source gets a page after its first eight bytes.
TEST_F(EngineTest, HeaderVersion)
{
    const std::pair<std::string, std::string> cases[] = {
        {"%PDF-1.0", "1.0"}, {"%PDF-1.7\n", "1.7"}, {"%PDF-2.0", "1.4"}, {"%PDF-1.8", "1.4"},
        {"%PDF-1x5", "1.4"}, {"%PDF-", "1.4"},      {"", "1.4"},         {"junk!1.3", "1.3"},
    };
    for (const auto& [source, version] : cases) {
        RepairRun run = Repair(source + "\n%pad\n1 0 obj\n<</Type/Page>>\nendobj\n");
        EXPECT_EQ(run.output.substr(0, 14), "%PDF-" + version + "\r%\xE2\xE3\xCF\n") << source;
    }
}
