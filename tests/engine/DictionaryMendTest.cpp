// Objects whose dictionaries a damaged byte or the end of the source broke, written back well
// formed with the entries that still read whole; and what that gives a whole job.
#include <optional>
#include <string>

#include "TestPdf.h"
#include "repair/DictionaryMend.h"

namespace {

std::optional<std::string> Mended(const std::string& object)
{
    return MendedDictionaryObject(reinterpret_cast<const uint8_t*>(object.data()), object.size());
}

struct MendCase {
    const char* name;
    std::string object;
    std::optional<std::string> mended;
};

TEST(DictionaryMend, KeepsTheEntriesThatReadWhole)
{
    const MendCase cases[] = {
        {"whole", "3 0 obj\n<</Type/Page/Contents 4 0 R>>\n", std::nullopt},
        {"stream", "4 0 obj\n<</Length 5 /Filter /Fl[>>\nstream\nBT ET\nendstream\n", std::nullopt},
        {"no dictionary", "5 0 obj\n[1 0 R 2\n", std::nullopt},
        // A flipped byte turned an array's close into a string's.
        {"broken array", "3 0 obj\n<</Type/Page/MediaBox [0 0 612 792)/Contents 4 0 R>>\n",
         "3 0 obj\n<</Type/Page\n/Contents 4 0 R\n>>\n"},
        // A value no object holds, and a second key of the same name.
        {"bad word, repeated key", "3 0 obj\n<</Type/Page/Rotate 9q/Contents 4 0 R/Type/Font>>\n",
         "3 0 obj\n<</Type/Page\n/Contents 4 0 R\n>>\n"},
        // A nested dictionary's close broken: its entries come back beside the others, the
        // keys already there stay as they were.
        {"broken nested close", "3 0 obj\n<</Type/Page/Resources <</Type/Font/F1 5 0 R> /Contents 4 0 R>>\n",
         "3 0 obj\n<</Type/Page\n/F1 5 0 R\n/Contents 4 0 R\n>>\n"},
        {"whole, bytes after it", "3 0 obj\n<</Type/Page>> 7 x\n", std::nullopt},
        // Cut by the end of the source: the entry the cut ran through is left out, and so is a
        // last value that may have lost bytes.
        {"cut in a value", "3 0 obj\n<</Type/Page/Contents 4 0 R/MediaBox [0 0 6",
         "3 0 obj\n<</Type/Page\n/Contents 4 0 R\n>>\n"},
        {"cut after a number", "3 0 obj\n<</Type/Page/Contents 4 0 R/Rotate 9",
         "3 0 obj\n<</Type/Page\n/Contents 4 0 R\n>>\n"},
        {"nothing left", "3 0 obj\n<</Typ", std::nullopt},
    };
    for (const MendCase& c : cases)
        EXPECT_EQ(Mended(c.object), c.mended) << c.name;
}

// Names that open values which never close: each is read to the end at most a few times.
TEST(DictionaryMend, HostileDictionaryStaysCheap)
{
    std::string object = "3 0 obj\n<</Type/Page";
    for (int i = 0; i < 200000; ++i)
        object += "/a [";
    object += ")";
    EXPECT_EQ(Mended(object), "3 0 obj\n<</Type/Page\n>>\n");
}

class DictionaryMendJob : public ReaderCheckedTest {
protected:
    // The job again, over the output just checked, for its counts.
    void RunAgain(const std::string& bytes)
    {
        host.answerYes = true;
        RunJob(MakeSource(bytes));
        ASSERT_TRUE(lastJob.Written()) << lastJob.message;
    }
};

// A byte flipped in a page dictionary and one in a font dictionary: both are written back well
// formed, the page keeps its text, and qpdf finds no fault.
TEST_F(DictionaryMendJob, FlippedBytesInDictionaries)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792)/Resources <</Font <</F1 5 0 R>>>>"
                  "/Contents 4 0 R>>");
    pdf.Stream(4, "BT /F1 18 Tf 72 700 Td (Mended page) Tj ET");
    pdf.Object(5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding /WinAnsiEncod(ng>>");
    ExpectReadable(pdf.Bytes(), 1, {"Mended page"});
    RunAgain(pdf.Bytes());
    EXPECT_EQ(jobEngine.DictionariesMended(), 2u);
}

// A plain file's trailer /ID with a byte flipped inside its hex string: a plain file needs none,
// so the output has none, and qpdf finds no fault; one that reads whole is kept.
TEST_F(DictionaryMendJob, BrokenIdOfPlainFileIsLeftOut)
{
    const std::string body = "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                             "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
                             "3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox [0 0 200 200]>>\nendobj\n";
    for (const std::string id : {"[<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>]",
                                 "[<00112233445566778899AABBCCDDEEFF><0011223344556677"
                                 "\x88"
                                 "99AABBCCDDEEFF>]"}) {
        const bool whole = id.find('\x88') == std::string::npos;
        ExpectReadable(body + "trailer\n<</Size 4/Root 1 0 R/ID " + id + ">>\n%%EOF\n", 1);
        EXPECT_EQ(ReadFileBytes(lastJob.outputPath).find("/ID" + id) != std::string::npos, whole);
        EXPECT_EQ(ReadFileBytes(lastJob.outputPath).find("/ID") != std::string::npos, whole);
    }
}

// A producer that writes each page's content first and its page dictionary after the page's
// other objects, cut inside the dictionary of the one page (at 40 % and at 70 % of the file):
// the content that survived whole keeps its page, with the size and resources the dictionary
// kept, though the stream's own dictionary calls it a form, as one producer writes page content.
TEST_F(DictionaryMendJob, PageCutByTheEndKeepsItsContent)
{
    std::string annotations;
    for (int number = 100; number < 300; ++number)
        annotations += std::to_string(number) + " 0 R ";
    const std::string content = "BT /F1 18 Tf 72 300 Td (Page of a cut file) Tj ET";
    const std::string head =
        "%PDF-1.3\n2 0 obj\n<</Type/XObject/Subtype/Form/BBox [0 0 400 400]/Length " + std::to_string(content.size())
        + ">>\nstream\n" + content
        + "\nendstream\nendobj\n"
          "4 0 obj\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>\nendobj\n"
          "1 0 obj\n<</Type/Page/Parent 5 0 R/MediaBox [0 0 400 400]/Resources <</Font <</F1 4 0 R>>>>"
          "/Contents 2 0 R/Annots [";
    const std::string whole =
        head + annotations
        + "]>>\nendobj\n5 0 obj\n<</Type/Pages/Kids [1 0 R]/Count 1>>\nendobj\n"
          "6 0 obj\n<</Type/Catalog/Pages 5 0 R>>\nendobj\ntrailer\n<</Size 7/Root 6 0 R>>\n%%EOF\n";
    for (int share : {40, 70}) {
        const size_t cut = whole.size() * static_cast<size_t>(share) / 100;
        ASSERT_GT(cut, head.size());
        ASSERT_LT(cut, head.size() + annotations.size());
        ExpectReadable(whole.substr(0, cut), 1, {"Page of a cut file"});
        auto [status, info] = RunCommand("pdfinfo '" + lastJob.outputPath + "'");
        EXPECT_NE(info.find("400 x 400 pts"), std::string::npos) << share << ": " << info;
        RunAgain(whole.substr(0, cut));
        EXPECT_EQ(jobEngine.PagesFromContent(), 0u) << share;
        EXPECT_EQ(jobEngine.DictionariesMended(), 1u) << share;
    }
}

} // namespace
