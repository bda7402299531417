// Whole output files for small sources whose page and catalog lie in an object stream. Every
// expected text was worked out by hand: the stream's objects are written like direct objects,
// in the list where the stream stood, and the stream itself is not copied.
#include <string>

#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

const std::string kFree = "0000000000 65535 f \n";

// Catalog 2 and page 3, packed with index "2 0 3 30 " (First 9).
const std::string kCatalogText = "<</Type/Catalog/Pages 5 0 R>>";
const std::string kPageText = "<</Type/Page/Parent 5 0 R/Contents 4 0 R>>";
const std::string kStream4 = "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n";

std::string PackedContainer()
{
    ObjectStreamData packed = PackObjects({{2, kCatalogText}, {3, kPageText}});
    EXPECT_EQ(packed.first, 9u);
    std::string data = Deflate(packed.data);
    return "1 0 obj\n<</Type/ObjStm/N 2/First 9/Filter/FlateDecode/Length " + std::to_string(data.size())
           + ">>\nstream\n" + data + "\nendstream\nendobj\n";
}

// The rebuilt objects: page 3 pointing to the new root 6, stream 4, the root, catalog 2.
const std::string kPage3Out = "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n";
const std::string kClosing = "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                             "2 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n";

// Offsets: objects at 14 and 66 or 72, the root at 124, the catalog at 190, xref at 237.
std::string Xref(const std::string& offset3, const std::string& offset4)
{
    return "\nxref\n0 7\n" + kFree + kFree + "0000000190 00000 n \n" + offset3 + " 00000 n \n" + offset4 + " 00000 n \n"
           + kFree + "0000000124 00000 n \n";
}

std::string Trailer(const std::string& id)
{
    return " \ntrailer\n<< \n/Size 7 \n/Root 2 0 R  " + id + "\r\n>>\nstartxref\n237\n%%EOF\n";
}

struct OutputCase {
    const char* name;
    std::string source;
    std::string expected;
};

std::vector<OutputCase> Cases()
{
    const std::string header = "%PDF-1.5\r%\xE2\xE3\xCF\n";
    std::vector<OutputCase> cases;

    cases.push_back({"PackedPageAndCatalogWithTrailer",
                     "%PDF-1.5\n" + PackedContainer() + kStream4 + "trailer\n<</Size 5/Root 2 0 R>>\n%%EOF\n",
                     header + kStream4 + kPage3Out + kClosing + Xref("0000000066", "0000000014") + Trailer("")});

    // No trailer keyword: the cross-reference stream's dictionary gives /Root and /ID, and
    // the stream itself is left out.
    cases.push_back(
        {"CrossReferenceStreamAsTrailer",
         "%PDF-1.5\n" + PackedContainer() + kStream4
             + "5 0 obj\n<</Type/XRef/Size 6/Root 2 0 R/ID[<0A><0B>]/W[1 1 1]/Length 18>>\nstream\n"
             + std::string(18, '\0') + "\nendstream\nendobj\nstartxref\n127\n%%EOF\n",
         header + kStream4 + kPage3Out + kClosing + Xref("0000000066", "0000000014") + Trailer("\n/ID[<0A><0B>]")});

    // An unfiltered stream cut by the end of the file: object 7 is incomplete, 2 and 3 are
    // recovered, newest in the list as the stream was opened last; catalog 2 is the root.
    cases.push_back({"CutStreamAtTheEndOfTheFile",
                     "%PDF-1.5\n" + kStream4 + "1 0 obj\n<</Type/ObjStm/N 3/First 14>>\nstream\n2 0 3 30 7 73 "
                         + kCatalogText + "\n" + kPageText + "\n(cut he",
                     header + kPage3Out + kStream4 + kClosing + Xref("0000000014", "0000000072") + Trailer("")});
    return cases;
}

class ObjectStreamOutput : public EngineTest, public ::testing::WithParamInterface<OutputCase> {};

} // namespace

TEST_P(ObjectStreamOutput, WholeOutputMatches)
{
    RepairRun run = Repair(GetParam().source);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(run.output, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Engine, ObjectStreamOutput, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OutputCase>& test) { return std::string(test.param.name); });
