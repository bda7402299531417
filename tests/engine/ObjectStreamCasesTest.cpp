// Where the objects of an object stream go among the direct objects, which streams are left
// as they are, and which trailer a cross-reference stream gives.
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

std::string Obj(int number, const std::string& body)
{
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

std::string Container(int number, const std::vector<std::pair<int, std::string>>& objects)
{
    return Obj(number, ObjectStreamBody(objects));
}

// Object 10 with /Type/ObjStm, the given entries, and data as it is, with no line end before
// endstream.
std::string ContainerWith(const std::string& entries, const std::string& data)
{
    return Obj(10, "<</Type/ObjStm" + entries + "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data
                       + "endstream");
}

const std::string kPage = "<</Type/Page/Parent 2 0 R>>";
const std::string kTrailer = "trailer\n<</Size 20/Root 1 0 R>>\n%%EOF\n";

// The object that follows the first header of object `number` in the output.
std::string FirstCopyOf(const std::string& output, int number)
{
    std::string header = "\n" + std::to_string(number) + " 0 obj\n";
    size_t at = output.find(header);
    if (at == std::string::npos)
        return "";
    at += header.size();
    return output.substr(at, output.find("endobj", at) - at);
}

using ObjectStreamCases = EngineTest;

} // namespace

TEST_F(ObjectStreamCases, NewestVersionFollowsTheStreamsPlace)
{
    const std::string oldPage = "<</Type/Page/Old 1>>";
    const std::string newPage = "<</Type/Page/New 1>>";
    RepairRun streamLast = Repair("%PDF-1.5\n" + Obj(4, oldPage) + Container(10, {{4, newPage}}) + kTrailer);
    EXPECT_EQ(FirstCopyOf(streamLast.output, 4), newPage + "\n");
    RepairRun streamFirst = Repair("%PDF-1.5\n" + Container(10, {{4, oldPage}}) + Obj(4, newPage) + kTrailer);
    EXPECT_EQ(FirstCopyOf(streamFirst.output, 4), newPage + "\n");
}

// Page 8's contents lie in the stream: a contained object counts as recorded.
TEST_F(ObjectStreamCases, PagesKeepTheirPlaceAmongDirectPages)
{
    RepairRun run = Repair("%PDF-1.5\n" + Obj(4, kPage) + Container(10, {{6, kPage}, {12, "(contents)"}})
                           + Obj(8, "<</Type/Page/Parent 2 0 R/Contents 12 0 R>>") + kTrailer);
    EXPECT_NE(run.output.find("/Kids [4 0 R 6 0 R 8 0 R  ]\n/Count 3\n"), std::string::npos) << run.output;
    EXPECT_EQ(FirstCopyOf(run.output, 12), "(contents)\n");
}

// The holder of the last /Kids array found is left out, wherever it was found.
TEST_F(ObjectStreamCases, LastPageTreeHolderIsLeftOut)
{
    const std::string tree = "<</Type/Pages/Kids [4 0 R]/Count 1>>";
    RepairRun directLast = Repair("%PDF-1.5\n" + Container(10, {{2, tree}}) + Obj(4, kPage) + Obj(9, tree) + kTrailer);
    EXPECT_EQ(FirstCopyOf(directLast.output, 9), "");
    EXPECT_EQ(FirstCopyOf(directLast.output, 2), tree + "\n");
    RepairRun streamLast = Repair("%PDF-1.5\n" + Obj(9, tree) + Obj(4, kPage) + Container(10, {{2, tree}}) + kTrailer);
    EXPECT_EQ(FirstCopyOf(streamLast.output, 2), "");
    EXPECT_EQ(FirstCopyOf(streamLast.output, 9), tree + "\n");
}

TEST_F(ObjectStreamCases, StreamsLeftAsTheyAre)
{
    const std::string packed = ObjectStreamBody({{6, kPage}});
    const std::string index = "6 0 ";
    struct Case {
        const char* name;
        std::string container;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"EncryptedByTrailer", Obj(10, packed), "trailer\n<</Size 20/Root 1 0 R/Encrypt 9 0 R>>\n"},
        {"EncryptedByXrefStream", Obj(10, packed),
         Obj(11, "<</Type/XRef/Size 12/Root 1 0 R/Encrypt 9 0 R/W[1 1 1]/Length 0>>\nstream\n\nendstream")},
        {"DecodesBeyondItsAllowance",
         ContainerWith("/N 1/First 4/Filter/FlateDecode", Deflate(index + std::string(8 << 20, ' ') + kPage)),
         kTrailer},
        {"UnsupportedFilter", ContainerWith("/N 1/First 4/Filter/LZWDecode", "\x80\x0B\x60\x50"), kTrailer},
        {"WithoutFirst", ContainerWith("/N 1/Filter/FlateDecode", Deflate(index + kPage)), kTrailer},
        {"NotZlib", ContainerWith("/N 1/First 4/Filter/FlateDecode", "\x01\x02\x03\x04\x05"), kTrailer},
    };
    // Page 4 makes the job succeed without the page inside the stream.
    for (const Case& c : cases) {
        RepairRun run = Repair("%PDF-1.5\n" + Obj(4, kPage) + c.container + c.rest);
        EXPECT_NE(run.output.find(c.container), std::string::npos) << c.name;
        EXPECT_EQ(FirstCopyOf(run.output, 6), "") << c.name;
    }
}

// An index that holds two pairs although its /N claims more objects than a job takes: both
// objects are recovered, the page among them.
TEST_F(ObjectStreamCases, CountBeyondTheIndexIsNotBelieved)
{
    std::string container = Container(10, {{6, kPage}, {12, "(contents)"}});
    const size_t count = container.find("/N 2/");
    ASSERT_NE(count, std::string::npos);
    container.replace(count, 4, "/N 2000000");
    RepairRun run = Repair("%PDF-1.5\n" + container + kTrailer);
    EXPECT_EQ(FirstCopyOf(run.output, 6), "<</Type/Page/Parent 14 0 R>>\n");
    EXPECT_EQ(FirstCopyOf(run.output, 12), "(contents)\n");
    EXPECT_NE(run.output.find("/Kids [6 0 R  ]\n/Count 1\n"), std::string::npos) << run.output;
}

// Without a line end before endstream, compressed data may itself end with a line feed. Deflated
// data ends with the Adler-32 checksum of its text, whatever the compressor, and this text's
// checksum ends in 0x0A.
TEST_F(ObjectStreamCases, DataEndingInALineFeedRightBeforeEndstream)
{
    const std::string data = Deflate("6 0 <</Type/Page/Parent 2 0 R/Rotate 1999999>>");
    ASSERT_EQ(data.back(), '\n');
    RepairRun run = Repair("%PDF-1.5\n" + ContainerWith("/N 1/First 4/Filter/FlateDecode", data) + kTrailer);
    EXPECT_NE(FirstCopyOf(run.output, 6), "");
}

TEST_F(ObjectStreamCases, FileEndsRightAfterTheStreamKeyword)
{
    RepairRun run = Repair("%PDF-1.5\n" + Obj(4, kPage) + "10 0 obj\n<</Type/ObjStm/N 1/First 4/Length 9>>\nstream\n");
    ASSERT_EQ(run.result, 1);
    EXPECT_NE(FirstCopyOf(run.output, 4), "");
}

// A complete trailer keeps its place; the cross-reference stream is still left out.
TEST_F(ObjectStreamCases, CompleteTrailerWinsOverXrefStream)
{
    const std::string xrefStream =
        "<</Type/XRef/Size 12/Root 7 0 R/ID[<AA><BB>]/W[1 1 1]/Length 0>>\nstream\n\nendstream";
    RepairRun run =
        Repair("%PDF-1.5\n" + Container(10, {{6, kPage}}) + Obj(11, xrefStream) + "trailer\n<</Size 12/Root 2 0 R>>\n");
    EXPECT_NE(run.output.find("\n/Root 2 0 R  \r\n>>"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("/XRef"), std::string::npos);
    EXPECT_EQ(FirstCopyOf(run.output, 6), "<</Type/Page/Parent 8 0 R>>\n");
}
