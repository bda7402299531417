// Hostile sources: what the job makes of each (result, messages, whole output where it is
// small, or the failure when no page is found), and that the source is byte-identical
// afterwards. The expected outputs were worked out
// by hand: header (14 bytes), copied objects newest first, page-tree root, catalog,
// cross-reference table by object number, trailer, tail.
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "OutputSizeLimit.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

std::string Repeat(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// A cross-reference line for an object at offset.
std::string Entry(size_t offset)
{
    std::string digits = std::to_string(offset);
    return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
}

// The expected output of a source that yields no page: there is none, the job fails.
const std::string kNoPage;

// "7 0 obj " and then "obj endobj 0 obj " `units` times, all on one line: every " 0 obj" opens
// an object that the next endobj closes, and each reads as number 7 (the number that begins
// the line). Each object's bytes start after the endobj of the one before, never at the line's
// beginning, so the output would grow with the source, not with its square (the size limit of
// the test turns a square into a write failure). None of them is a page.
std::string OneLineOfObjects(size_t units)
{
    return "%PDF-1.4\n7 0 obj " + Repeat("obj endobj 0 obj ", units);
}

struct HostileCase {
    const char* name;
    std::string source;
    std::string output; // the whole output, or kNoPage
};

std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases;

    cases.push_back({"EmptyFile", "", kNoPage});

    // The /Kids look-back for the holder finds no object header before offset 8: the scan
    // ends there and the page after it is never seen.
    cases.push_back({"KidsAtOffset8", "%PDF-1.4Kids [2 0 R]\n2 0 obj\n<</Type/Page>>\nendobj\n", kNoPage});

    // Numbers beyond the 32-bit range read as the nearest 32-bit value, which lies beyond the
    // table readers accept: neither object is listed as a page, so there is none.
    cases.push_back({"ObjectNumbersBeyond32Bits",
                     "%PDF-1.4\n99999999999 0 obj\n<</Type/Page>>\nendobj\n-2147483649 0 obj\n<<>>\nendobj\n",
                     kNoPage});

    // Without a number at the start of the line every object reads as number 0, which Step 2
    // leaves out (it is also the page-tree holder's number when no /Kids was found).
    cases.push_back({"NothingButObjEndobjAndHeaders", "%PDF-1.4\n" + Repeat("obj endobj 0 obj ", 100000), kNoPage});
    cases.push_back({"ObjEndobjAndHeadersRepeatedOnOneLine", OneLineOfObjects(3), kNoPage});
    cases.push_back({"ObjEndobjAndHeadersRepeatedAHundredThousandTimes", OneLineOfObjects(100000), kNoPage});

    // The array of object 1 never closes: its walk reads on through objects 3 to 5 and takes
    // the references of object 5's plain array, up to the "]" there. Object 1 holds it and is
    // left out; of the references, 3 and 4 were recorded and are listed in the array's order.
    cases.push_back({"KidsArrayThatNeverCloses",
                     "%PDF-1.4\n1 0 obj\n<</Type/Pages/Kids [3 0 R 4 0 R\nendobj\n3 0 obj\n(three)\nendobj\n4 0 "
                     "obj\n(four)\nendobj\n"
                     "5 0 obj\n[6 0 R 7 0 R]\nendobj\n",
                     kHeader + "5 0 obj\n[6 0 R 7 0 R]\nendobj\n4 0 obj\n(four)\nendobj\n3 0 obj\n(three)\nendobj\n"
                         + "7 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R 4 0 R  ]\n/Count 2\n>>\nendobj\n"
                           "8 0 obj\n<</Type/Catalog/Pages 7 0 R\n>>\nendobj\n"
                           "\nxref\n0 9\n"
                         + Repeat(kFree, 3) + Entry(65) + Entry(43) + Entry(14) + kFree + Entry(88) + Entry(160)
                         + " \ntrailer\n<< \n/Size 9 \n/Root 8 0 R  \r\n>>\nstartxref\n207\n%%EOF\n"});

    // An array that does not close ends where the next "Kids" begins, so 4 is read once; the
    // older array's 3 comes first.
    cases.push_back(
        {"UnclosedKidsArrayStopsAtTheNextKids",
         "%PDF-1.4\n2 0 obj\n<</Kids [3 0 R /Kids [4 0 R]>>\nendobj\n3 0 obj\n<<>>\nendobj\n4 0 obj\n<<>>\nendobj\n",
         kHeader + "4 0 obj\n<<>>\nendobj\n3 0 obj\n<<>>\nendobj\n"
             + "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R 4 0 R  ]\n/Count 2\n>>\nendobj\n"
               "7 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
               "\nxref\n0 8\n"
             + Repeat(kFree, 3) + Entry(34) + Entry(14) + kFree + Entry(54) + Entry(126)
             + " \ntrailer\n<< \n/Size 8 \n/Root 7 0 R  \r\n>>\nstartxref\n173\n%%EOF\n"});

    // A hundred thousand arrays that never close, one after the other: each is read up to the
    // next, so each gives its one reference (before, each read on to the end of the file), and
    // the object they all name is listed once. The root 5 starts at 34 and takes 66 bytes; the
    // catalog 6 takes 46.
    cases.push_back({"AHundredThousandUnclosedKidsArrays",
                     "%PDF-1.4\n2 0 obj\n" + Repeat("/Kids [3 0 R ", 100000) + "\nendobj\n3 0 obj\n<<>>\nendobj\n",
                     kHeader + "3 0 obj\n<<>>\nendobj\n"
                         + "5 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                         + "6 0 obj\n<</Type/Catalog/Pages 5 0 R\n>>\nendobj\n" + "\nxref\n0 7\n" + Repeat(kFree, 3)
                         + Entry(14) + kFree + Entry(34) + Entry(100)
                         + " \ntrailer\n<< \n/Size 7 \n/Root 6 0 R  \r\n>>\nstartxref\n147\n%%EOF\n"});

    // The trailer's dictionary never closes: its walk reads to the end of the file and still
    // takes /Size and /Root. Page 2's /Parent now names the new root 4.
    cases.push_back({"TrailerWithoutClosingBracket",
                     "%PDF-1.4\n1 0 obj\n<</Type/Catalog>>\nendobj\n2 0 obj\n<</Type/Page/Parent 5 0 R>>\nendobj\n"
                     "trailer\n<</Size 3/Root 1 0 R",
                     kHeader + "2 0 obj\n<</Type/Page/Parent 4 0 R>>\nendobj\n"
                         + "4 0 obj\n<< \n   /Type /Pages\n   /Kids [2 0 R  ]\n/Count 1\n>>\nendobj\n"
                           "1 0 obj\n<</Type/Catalog/Pages 4 0 R\n>>\nendobj\n"
                           "\nxref\n0 5\n"
                         + kFree + Entry(123) + Entry(14) + kFree + Entry(57)
                         + " \ntrailer\n<< \n/Size 5 \n/Root 1 0 R  \r\n>>\nstartxref\n170\n%%EOF\n"});

    // Many trailers, none closed: each is read up to the next, and the last one is in effect.
    cases.push_back({"AHundredThousandTrailersWithoutClosingBracket",
                     "%PDF-1.4\n" + Repeat("trailer /Size 9 /Root 1 0 R ", 100000) + "trailer <</Size 12/Root 7 0 R",
                     kNoPage});

    return cases;
}

using HostileInput = EngineTest;

TEST_F(HostileInput, WholeOutputs)
{
    OutputSizeLimit limit(64 << 20);
    for (const HostileCase& c : HostileCases()) {
        host.messages.clear();
        RepairRun run = Repair(c.source);
        EXPECT_TRUE(ReadFileBytes(dir.Path("src/damaged.pdf")) == c.source) << c.name << ": the source changed";
        if (c.output == kNoPage) {
            ExpectNoPageFailure(run, c.name);
            continue;
        }
        EXPECT_EQ(run.result, 1) << c.name;
        EXPECT_TRUE(host.messages.empty()) << c.name;
        EXPECT_TRUE(run.output == c.output) << c.name << ": output of " << run.output.size() << " bytes, expected "
                                            << c.output.size() << (run.output.size() < 2000 ? "\n" + run.output : "");
    }
}

// Without page dictionaries the /Kids references serve, each object once: two thousand
// versions of object 3 named two thousand times give one reference.
TEST_F(HostileInput, KidsObjectNamedManyTimesIsListedOnce)
{
    const std::string source = "%PDF-1.4\n" + Repeat("3 0 obj\n<<>>\nendobj\n", 2000) + "2 0 obj\n<</Kids ["
                               + Repeat("3 0 R ", 2000) + "]>>\nendobj\n";
    OutputSizeLimit limit(64 << 20);
    RepairRun run = Repair(source);
    ASSERT_EQ(run.result, 1);
    EXPECT_NE(run.output.find("/Kids [3 0 R  ]\n/Count 1\n"), std::string::npos);
}

} // namespace
