// Content streams whose operators damage broke are rewritten so that readers read past the
// damage: the broken instructions go, the rest is kept, one instruction a line, with text
// objects and saved states balanced. Sound content, and data that is no content, stay as they
// are. The expected rewrites were worked out by hand.
#include <string>

#include "EngineTestSupport.h"
#include "TestPdf.h"
#include "repair/ContentMend.h"

namespace {

std::optional<std::string> Mended(const std::string& content, size_t* reread = nullptr)
{
    return MendContent(reinterpret_cast<const uint8_t*>(content.data()), content.size(), reread);
}

} // namespace

TEST(ContentMend, BrokenInstructionsGoAndTheStateStaysBalanced)
{
    const struct {
        const char* name;
        std::string content;
        std::string mended;
    } cases[] = {
        {"unknown operator", "BT /F1 12 Tf 72 700 Td (one) Tk ET\n", "BT\n/F1 12 Tf\n72 700 Td\nET\n"},
        {"string that never closes swallows the lines after it",
         "BT /F1 12 Tf 72 700 Td (one) Tj ET\nBT /F1 12 Tf 72 688 Td (tw(o) Tj ET\nBT /F1 12 Tf 72 676 Td (three) Tj "
         "ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n(one) Tj\nET\nBT\n/F1 12 Tf\n72 688 Td\nET\nBT\n/F1 12 Tf\n72 676 Td\n(three) "
         "Tj\nET\n"},
        {"array whose close was lost", "BT /F1 12 Tf 72 700 Td [(one) 5 (two)} TJ 0 -12 Td (three) Tj ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n0 -12 Td\n(three) Tj\nET\n"},
        {"array running into an operator", "q BT /F1 12 Tf [(one) 5 (two) BT 72 688 Td (two) Tj ET Q\n",
         "q\nBT\n/F1 12 Tf\nET\nBT\n72 688 Td\n(two) Tj\nET\nQ\n"},
        {"damaged number", "BT /F1 12 Tf 72 7x0 Td (one) Tj ET\n", "BT\n/F1 12 Tf\n(one) Tj\nET\n"},
        {"\"<\" that begins no hex string", "BT /F1 12 Tf 72 700 Td <4142x> Tj (two) Tj ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n(two) Tj\nET\n"},
        {"hex strings with a damaged digit, alone and in an array",
         "BT /F1 12 Tf 72 700 Td <00410z042> Tj [<0043\xca"
         "0044> 5 (e)] TJ ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n<00410042> Tj\n[<00430044> 5 (e)] TJ\nET\n"},
        {"operands beyond what the operator takes", "BT /F1 12 Tf 5 72 700 Td (one) Tj ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n(one) Tj\nET\n"},
        {"lost ET, and a saved state left open", "q BT /F1 12 Tf 72 700 Td (one) Tj EU BT 72 688 Td (two) Tj ET\n",
         "q\nBT\n/F1 12 Tf\n72 700 Td\n(one) Tj\nET\nBT\n72 688 Td\n(two) Tj\nET\nQ\n"},
        {"lost BT", "BT /F1 12 Tf 72 700 Td (one) Tj ET BU 72 688 Td (two) Tj ET\n",
         "BT\n/F1 12 Tf\n72 700 Td\n(one) Tj\nET\nBT\n72 688 Td\n(two) Tj\nET\n"},
        {"operands at the end, continued in the next stream: nothing closed after them",
         "q BT /F1 12 Tf 72 700 Td (one) Tk [(two) 5 (three)]", "q\nBT\n/F1 12 Tf\n72 700 Td\n[(two) 5 (three)] "},
        {"text object left open at the end", "BT /F1 12 Tf 72 700 Td (one) Tj E\n",
         "BT\n/F1 12 Tf\n72 700 Td\n(one) Tj\nET\n"},
        {"inline image and unknown operators between BX and EX copied as they are",
         "q BI /W 1 /H 1 /BPC 8 /CS /G ID " + std::string(1, '\0') + "\xff EI Q BX /P 1 foo EX (x) Tk\n",
         "q\nBI /W 1 /H 1 /BPC 8 /CS /G ID " + std::string(1, '\0') + "\xff EI\nQ\nBX\n/P 1 foo\nEX\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mended(c.content).value_or("<untouched>"), c.mended) << c.name;
}

// Content that reads whole is left to be copied as it is, and so is data that does not read as
// content: its first instruction is broken, or broken ones outnumber the sound ones.
TEST(ContentMend, SoundContentAndOtherDataAreUntouched)
{
    const std::string untouched[] = {
        TextLines("sound", 5),
        "BT /F1 12 Tf ET\nQ\n",                      // a Q for a q of the stream before
        "72 700 Td (continued) Tj ET\n",             // a text object the stream before opened
        "BT /F1 12 Tf 72 700 Td [(split) 5 (here)]", // an instruction the next stream ends
        "TJ ET\n",                                   // and that next stream
        "BX /P 1 foo EX q Q\n",                      // operators only some readers know
        "/CIDInit /ProcSet findresource begin\n",    // a CMap
        "q garbage junk (x) Tj words and more Q\n",  // mostly no content
        "",
    };
    for (const std::string& content : untouched)
        EXPECT_FALSE(Mended(content).has_value()) << content;
}

// Strings opened one inside another to the end, each holding a line end, would make reading go
// back again and again: it goes back over no more than its allowance, and the rest is read on.
TEST(ContentMend, ReadingBackIsBounded)
{
    std::string hostile = "q Q\n";
    for (int i = 0; i < 20000; ++i)
        hostile += "(\n";
    size_t reread = 0;
    Mended(hostile, &reread);
    EXPECT_GT(reread, hostile.size());
    EXPECT_LE(reread, ContentRereadAllowance(hostile.size()));
}

namespace {

using MendedContentReadable = ReaderCheckedTest;

} // namespace

// A page whose content lost the ")" of one string: readers would take the rest of the page for
// that string. Rewritten, every line but the damaged one is read.
TEST_F(MendedContentReadable, ReadersReadPastTheDamage)
{
    std::string content = TextLines("Broken", 10);
    content[content.find("2)") + 1] = '9';
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R]/Count 1/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Object(4, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 5 0 R>>");
    pdf.Stream(5, content);
    pdf.Xref("/Root 1 0 R");
    ExpectReadable(pdf.Bytes(), 1);
    std::string shown = "Broken 0\nBroken 1";
    for (int i = 3; i < 10; ++i)
        shown += "\nBroken " + std::to_string(i);
    ExpectPageTexts({shown});
}
