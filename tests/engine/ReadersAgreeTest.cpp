// Sources that every reader opens, in shapes real producers write: what the readers show of
// the source they show of its repair, and qpdf finds no fault in it.
#include <string>
#include <vector>

#include "TestPdf.h"
#include "tests/RequiredTools.h"

namespace {

std::string Content(const std::string& text)
{
    std::string data = "BT /F1 18 Tf 72 700 Td (" + text + ") Tj ET";
    return "<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

const std::string kFont = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>";
const std::string kId = "[<0123456789ABCDEF0123456789ABCDEF><FEDCBA9876543210FEDCBA9876543210>]";

// Catalog 1, tree 2, pages 3 and 5 with their contents 4 and 6, font 7, information 8.
void TwoPages(PdfWriter& pdf)
{
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2/MediaBox [0 0 595 842]"
                  "/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Object(4, Content("First page"));
    pdf.Object(5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
    pdf.Object(6, Content("Second page"));
    pdf.Object(7, kFont);
    pdf.Object(8, "<</Title (Two pages)/Producer (Test writer)>>");
}

struct SourceCase {
    const char* name;
    std::string bytes;
    // What is repaired when not the source itself: the source after damage.
    std::string damaged = {};
};

// Every cross-reference section and trailer lost, as after a cut or an overwrite of the
// file's structure: the objects alone remain.
std::string WithoutStructure(std::string bytes)
{
    for (size_t xref = bytes.find("xref\n"); xref != std::string::npos; xref = bytes.find("xref\n", xref)) {
        const size_t end = bytes.find("%%EOF\n", xref);
        bytes.erase(xref, end == std::string::npos ? std::string::npos : end + 6 - xref);
    }
    return bytes;
}

// `update` (a whole file) appended to `base` as an incremental update: its header left out,
// the offsets of its cross-reference table and its startxref moved by where it now begins.
std::string AppendedAsUpdate(const std::string& base, const std::string& update)
{
    const size_t bodyStart = update.find('\n', update.find('\n') + 1) + 1;
    const size_t shift = base.size() - bodyStart;
    std::string body = update.substr(bodyStart);
    const size_t table = body.rfind("\nxref\n");
    auto shifted = [shift](const std::string& digits, size_t width) {
        std::string text = std::to_string(std::stoull(digits) + shift);
        return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
    };
    for (size_t line = body.find('\n', table + 1) + 1; line < body.size() && body.compare(line, 7, "trailer") != 0;
         line = body.find('\n', line) + 1) {
        if (body.compare(line + 15, 3, "0 n") == 0)
            body.replace(line, 10, shifted(body.substr(line, 10), 10));
    }
    const size_t startxref = body.rfind("startxref\n") + 10;
    const size_t end = body.find('\n', startxref);
    body.replace(startxref, end - startxref, shifted(body.substr(startxref, end - startxref), 0));
    return base + body;
}

class ReadersAgree : public ReaderCheckedTest {
protected:
    void SetUp() override
    {
        ReaderCheckedTest::SetUp();
        if (RunCommand("command -v mutool").first != 0)
            DOVREL_GTEST_SKIP_OR_FAIL("mutool (mupdf-tools) is needed");
    }

    // Repairs each source (or its damaged copy) and expects the readers to show of the output
    // what they show of the source.
    void ExpectSameView(const std::vector<SourceCase>& cases)
    {
        for (const SourceCase& source : cases) {
            SCOPED_TRACE(source.name);
            const std::string expected = ReaderView(MakeSource(source.bytes, "source.pdf"));
            ASSERT_NE(expected.find("Pages:"), std::string::npos) << expected;
            RepairRun run = Repair(source.damaged.empty() ? source.bytes : source.damaged);
            ASSERT_EQ(run.result, 1);
            auto [status, check] = RunCommand("qpdf --check '" + lastJob.outputPath + "'");
            EXPECT_EQ(status, 0) << check;
            EXPECT_EQ(ReaderView(lastJob.outputPath), expected);
        }
    }
};

} // namespace

// The trailer is made of the entries read from the source's, each whole: no source bytes
// follow them, whatever dictionaries the source holds.
TEST_F(ReadersAgree, TrailerCarriesOnlyWholeEntries)
{
    std::vector<SourceCase> cases;
    {
        // A cross-reference stream, the only trailer, whose dictionary opens with /DecodeParms
        // (as many producers write it): same length as the writer's own, so offsets hold.
        PdfWriter pdf;
        TwoPages(pdf);
        pdf.XrefStream(9, "/Root 1 0 R/Info 8 0 R/ID " + kId);
        std::string bytes = pdf.Bytes();
        const std::string plain =
            "<</Type/XRef/Size 10/W [1 4 2]/Filter/FlateDecode/DecodeParms <</Predictor 12/Columns 7>>";
        const std::string parmsFirst =
            "<</DecodeParms <</Predictor 12/Columns 7>>/Type/XRef/Size 10/W [1 4 2]/Filter/FlateDecode";
        ASSERT_NE(bytes.find(plain), std::string::npos);
        bytes.replace(bytes.find(plain), plain.size(), parmsFirst);
        cases.push_back({"CrossReferenceStreamOpeningWithDecodeParms", bytes});
    }
    {
        // A classic trailer whose /ID is written with blanks and a line break, and an image
        // whose dictionary opens with /DecodeParms.
        PdfWriter pdf;
        TwoPages(pdf);
        pdf.Object(9, "<</DecodeParms <</Columns 1>>/Type/XObject/Subtype/Image/Width 1/Height 1"
                      "/ColorSpace/DeviceGray/BitsPerComponent 8/Length 1>>\nstream\n\x80\nendstream");
        pdf.Xref(
            "/Root 1 0 R/Info 8 0 R/ID\n[ <0123456789ABCDEF0123456789ABCDEF>\n<FEDCBA9876543210FEDCBA9876543210> ]");
        cases.push_back({"ClassicTrailerWithSpacedIdAndImageParms", pdf.Bytes()});
    }
    ExpectSameView(cases);
    // Nothing but the end of the dictionary follows the /ID array.
    EXPECT_NE(ReadFileBytes(lastJob.outputPath)
                  .find("/ID[ <0123456789ABCDEF0123456789ABCDEF>\n<FEDCBA9876543210FEDCBA9876543210> ]\r\n>>"),
              std::string::npos);
}

// A page of the document's tree whose content stream was lost keeps its place, empty: the
// page after it is still page 3, where the outline leads.
TEST_F(ReadersAgree, TreePageWithLostContentKeepsItsPlace)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/Outlines 20 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R 5 0 R 9 0 R]/Count 3/MediaBox [0 0 595 842]"
                  "/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Object(4, Content("First page"));
    pdf.Object(5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
    pdf.Object(6, Content("Lost page"));
    pdf.Object(7, kFont);
    pdf.Object(9, "<</Type/Page/Parent 2 0 R/Contents 10 0 R>>");
    pdf.Object(10, Content("Third page"));
    pdf.Object(20, "<</Type/Outlines/First 21 0 R/Last 21 0 R/Count 1>>");
    pdf.Object(21, "<</Title (To the third page)/Parent 20 0 R/Dest [9 0 R /Fit]>>");
    pdf.Xref("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    // Object 6 is overwritten: readers find nothing where the table says it is.
    const size_t lost = bytes.find("6 0 obj");
    const size_t length = bytes.find("endobj", lost) + 6 - lost;
    bytes.replace(lost, length, std::string(length, ' '));
    ExpectSameView({{"ContentLost", bytes}});
    RunJob(MakeSource(bytes, "counted.pdf"));
    EXPECT_EQ(jobEngine.PagesListed(), 3u);
    EXPECT_EQ(jobEngine.PagesLostContent(), 1u);
}

// An update gave the document a new catalog (10) and page tree (11) under new numbers; the
// structure is lost. The catalog in use is the update's, and the old one (naming the old tree)
// is not copied beside it: the output holds one catalog, and a repair of it reads the same.
TEST_F(ReadersAgree, OnlyTheCatalogInUseIsKept)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 595 842]/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Object(4, Content("First page"));
    pdf.Object(7, kFont);
    pdf.Xref("/Root 1 0 R");
    pdf.Object(10, "<</Type/Catalog/Pages 11 0 R/PageLayout/OneColumn>>");
    pdf.Object(11, "<</Type/Pages/Kids [3 0 R 12 0 R]/Count 2/MediaBox [0 0 595 842]"
                   "/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(12, "<</Type/Page/Parent 11 0 R/Contents 13 0 R>>");
    pdf.Object(13, Content("Added page"));
    pdf.Xref("/Root 10 0 R/Prev " + std::to_string(pdf.LastXref()));
    const std::string intact = pdf.Bytes();
    ExpectSameView({{"StructureLost", intact, WithoutStructure(intact)}});
    const std::string output = ReadFileBytes(lastJob.outputPath);
    size_t catalogs = 0;
    for (size_t at = output.find("/Type/Catalog"); at != std::string::npos; at = output.find("/Type/Catalog", at + 1))
        ++catalogs;
    EXPECT_EQ(catalogs, 1u) << output;
    ExpectSameView({{"RepairedAgain", intact, output}});
}

// The trailer names a catalog (6) whose page tree was lost; the catalog the scan found (1)
// leads to the pages: it is the one in use, with its outline, and 6 is not copied.
TEST_F(ReadersAgree, CatalogThatLeadsToPagesIsPreferred)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/Outlines 20 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 595 842]/Resources <</Font <</F1 7 0 R>>>>>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
    pdf.Object(4, Content("First page"));
    pdf.Object(7, kFont);
    pdf.Object(20, "<</Type/Outlines/First 21 0 R/Last 21 0 R/Count 1>>");
    pdf.Object(21, "<</Title (To the first page)/Parent 20 0 R/Dest [3 0 R /Fit]>>");
    pdf.Xref("/Root 1 0 R");
    const std::string intact = pdf.Bytes();
    std::string damaged = intact;
    // An older catalog, whose tree 5 is gone, stands first, and the trailer names it.
    damaged.insert(damaged.find("1 0 obj"), "6 0 obj\n<</Type/Catalog/Pages 5 0 R>>\nendobj\n");
    damaged.replace(damaged.find("/Root 1 0 R"), 11, "/Root 6 0 R");
    ExpectSameView(
        {{"TrailerNamesCatalogWithoutTree", intact, WithoutStructure(damaged)}, {"TrailerKept", intact, damaged}});
    EXPECT_EQ(ReadFileBytes(lastJob.outputPath).find("/Pages 5 0 R"), std::string::npos);
}

// Object streams whose filters are abbreviated or chained, as some producers write them, hold
// the catalog, the tree and the pages; the cross-reference stream's filter is abbreviated too.
TEST_F(ReadersAgree, AbbreviatedAndChainedFiltersAreDecoded)
{
    struct Coding {
        const char* name;
        const char* filter;
        std::string (*code)(const std::string&);
    };
    const Coding codings[] = {
        {"Fl", "/Fl", [](const std::string& data) { return Deflate(data); }},
        {"AHxThenFl", "[/AHx /Fl]", [](const std::string& data) { return AsciiHex(Deflate(data)); }},
        {"AHx", "/AHx", AsciiHex},
        {"RL", "[/RL]", RunLengthCopies},
    };
    std::vector<SourceCase> cases;
    for (const Coding& coding : codings) {
        PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
        const std::vector<std::pair<int, std::string>> packed = {
            {1, "<</Type/Catalog/Pages 2 0 R>>"},
            {2, "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2/MediaBox [0 0 595 842]/Resources <</Font <</F1 7 0 R>>>>>>"},
            {3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>"},
            {5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>"},
            {8, "<</Title (Packed pages)/Producer (Test writer)>>"},
        };
        for (const auto& [number, body] : packed)
            pdf.Packed(20, number, body);
        pdf.Object(4, Content("First page"));
        pdf.Object(6, Content("Second page"));
        pdf.Object(7, kFont);
        const ObjectStreamData data = PackObjects(packed);
        const std::string coded = coding.code(data.data);
        pdf.Object(20, "<</Type/ObjStm/N " + std::to_string(packed.size()) + "/First " + std::to_string(data.first)
                           + "/Filter" + coding.filter + "/Length " + std::to_string(coded.size()) + ">>\nstream\n"
                           + coded + "\nendstream");
        pdf.XrefStream(21, "/Root 1 0 R/Info 8 0 R");
        std::string bytes = pdf.Bytes();
        bytes.replace(bytes.rfind("/Filter/FlateDecode"), 19, "/Filter/Fl         ");
        cases.push_back({coding.name, bytes});
    }
    ExpectSameView(cases);
}

// A plain document and a copy of it encrypted by qpdf (empty user password), one appended to
// the other as an update: the newest revision's objects are taken with its encryption, so the
// output reads as the source does, whichever revision is the newer.
TEST_F(ReadersAgree, RevisionsThatDisagreeOnEncryption)
{
    PdfWriter pdf;
    TwoPages(pdf);
    pdf.Xref("/Root 1 0 R/Info 8 0 R/ID " + kId);
    const std::string plain = pdf.Bytes();
    const std::string plainPath = MakeSource(plain, "plain.pdf");
    const std::string encryptedPath = dir.Path("encrypted.pdf");
    ASSERT_EQ(
        RunCommand("qpdf --encrypt '' owner 128 --use-aes=y -- '" + plainPath + "' '" + encryptedPath + "'").first, 0);
    const std::string encrypted = ReadFileBytes(encryptedPath);
    ExpectSameView({{"EncryptedCopyAppended", AppendedAsUpdate(plain, encrypted)},
                    {"PlainCopyAppended", AppendedAsUpdate(encrypted, plain)}});
}

// A name tree of destinations whose root holds nothing but /Kids (as older TeX producers write
// it) is the last /Kids holder of the file: it is no page-tree node and stays, so the outline
// still leads to the pages it names.
TEST_F(ReadersAgree, NameTreeRootHoldingOnlyKidsStays)
{
    auto withDests = [](const std::string& root, const std::vector<std::pair<int, std::string>>& nodes) {
        PdfWriter pdf;
        pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/Names 30 0 R/Outlines 20 0 R>>");
        pdf.Object(2, "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2/MediaBox [0 0 595 842]"
                      "/Resources <</Font <</F1 7 0 R>>>>>>");
        pdf.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R>>");
        pdf.Object(4, Content("First page"));
        pdf.Object(5, "<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
        pdf.Object(6, Content("Second page"));
        pdf.Object(7, kFont);
        pdf.Object(20, "<</Type/Outlines/First 21 0 R/Last 22 0 R/Count 2>>");
        pdf.Object(21, "<</Title (To the second page)/Parent 20 0 R/Next 22 0 R/Dest (second)>>");
        pdf.Object(22, "<</Title (To the first page)/Parent 20 0 R/Prev 21 0 R/Dest (first)>>");
        for (const auto& [number, body] : nodes)
            pdf.Object(number, body);
        pdf.Object(30, "<</Dests 31 0 R>>");
        pdf.Object(31, root);
        pdf.Xref("/Root 1 0 R");
        return pdf.Bytes();
    };
    const std::string leaf = "<</Limits [(first) (second)]/Names [(first) [3 0 R /Fit] (second) [5 0 R /Fit]]>>";
    const std::string oneLevel = withDests("<</Kids [32 0 R]>>", {{32, leaf}});
    // An inner node with /Limits between the root and the leaf.
    const std::string twoLevels =
        withDests("<< /Kids [ 33 0 R ] >>", {{32, leaf}, {33, "<</Limits [(first) (second)]/Kids [32 0 R]>>"}});
    ExpectSameView({{"OneLevel", oneLevel},
                    {"OneLevelStructureLost", oneLevel, WithoutStructure(oneLevel)},
                    {"TwoLevels", twoLevels}});
    EXPECT_NE(ReadFileBytes(lastJob.outputPath).find("<< /Kids [ 33 0 R ] >>"), std::string::npos);
}

// The catalog is lost and the trailer's /Root names another object: that object is copied as
// it is, and the new catalog takes a number of its own (above the new root, 10, two above the
// highest recorded, 8), so no page or font gives way to it.
TEST_F(ReadersAgree, RootNamingNoCatalogKeepsThatObject)
{
    PdfWriter pdf;
    TwoPages(pdf);
    pdf.Xref("/Root 1 0 R/Info 8 0 R");
    const std::string intact = pdf.Bytes();
    std::vector<SourceCase> cases;
    for (const char* root : {"3", "7"}) {
        std::string damaged = intact;
        const size_t catalog = damaged.find("1 0 obj");
        const size_t length = damaged.find("endobj", catalog) + 6 - catalog;
        damaged.replace(catalog, length, std::string(length, ' '));
        damaged.replace(damaged.find("/Root 1 0 R"), 11, std::string("/Root ") + root + " 0 R");
        cases.push_back({root[0] == '3' ? "RootNamesAPage" : "RootNamesAFont", intact, damaged});
    }
    ExpectSameView(cases);
    EXPECT_NE(ReadFileBytes(lastJob.outputPath).find("/Root 11 0 R"), std::string::npos);
}

// With every trailer lost, the document information is known by its keys, also when it keeps
// each value in an object of its own; the newest one is named (object 9, not the older 8), and a
// dictionary with a single such key as a reference is none, nor is an outline item.
TEST_F(ReadersAgree, InformationWithReferencedValuesFoundAfterTheTrailerIsLost)
{
    PdfWriter pdf;
    TwoPages(pdf);
    pdf.Object(9, "<</Producer 10 0 R/CreationDate 11 0 R/ModDate 11 0 R>>");
    pdf.Object(10, "(Test writer)");
    pdf.Object(11, "(D:20090926015240Z)");
    pdf.Object(12, "<</Title 10 0 R>>");
    // An outline item without its /Parent, in no outline the catalog names.
    pdf.Object(13, "<</Title (Outline item)/Dest [3 0 R /Fit]/Next 12 0 R>>");
    pdf.Xref("/Root 1 0 R/Info 9 0 R");
    const std::string intact = pdf.Bytes();
    ExpectSameView({{"StructureLost", intact, WithoutStructure(intact)}});
}

// An update redefined page 3 and its content. The repair writes both versions, the current one
// first, and its table names that one: a repair of the repair reads the current version, not
// the later-placed older one.
TEST_F(ReadersAgree, RepairedUpdateRepairedAgainKeepsTheCurrentVersion)
{
    PdfWriter base;
    TwoPages(base);
    base.Xref("/Root 1 0 R/Info 8 0 R");
    PdfWriter update;
    update.Object(3, "<</Type/Page/Parent 2 0 R/Contents 4 0 R/MediaBox [0 0 400 500]>>");
    update.Object(4, Content("Updated first page"));
    update.UseNumbersBelow(9);
    update.Xref("/Root 1 0 R/Info 8 0 R/Prev " + std::to_string(base.LastXref()));
    const std::string intact = AppendedAsUpdate(base.Bytes(), update.Bytes());
    ExpectSameView({{"Update", intact}});
    const std::string output = ReadFileBytes(lastJob.outputPath);
    ASSERT_NE(output.find("(First page)"), std::string::npos) << "both versions are written";
    ExpectSameView({{"RepairedAgain", intact, output}});
}
