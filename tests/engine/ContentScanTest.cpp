// Decoded stream data read as page content: what is content, what continues another stream,
// what a page names and where it draws.
#include <string>

#include <gtest/gtest.h>

#include "repair/ContentScan.h"

namespace {

ContentFindings Scan(const std::string& data)
{
    return ScanContent(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// One row of the table: the data and the flags expected of it. The flags after content count only
// when content is true. name is printed with a failed check, since one loop runs all rows.
struct ScanCase {
    const char* name;
    std::string data;
    bool content;
    bool paints;
    bool opensInsideText;
    bool restoresUnsaved;
    bool endsInsideText;
    bool glyph;
};

TEST(ContentScanTest, TellsContentAndItsSeams)
{
    // The rows pair near opposites. T* with no BT before it means the stream opens inside text,
    // while Tf and Tr before BT do not. A Q with no q before it restores a state this stream never
    // saved, and a BT left without ET ends inside text.
    const ScanCase cases[] = {
        {"text page", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET", true, true, false, false, false, false},
        {"paths, comments, marked content and a dash array",
         "% drawn\n/P <</MCID 0>> BDC q 1 0 0 RG [3 2] 0 d 0 0 m 10 10 l S Q EMC", true, true, false, false, false,
         false},
        {"inline image", "q 10 0 0 10 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\xff EI Q", true, true, false, false,
         false, false},
        {"state only paints nothing", "q 1 0 0 1 20 20 cm", true, false, false, false, false, false},
        {"second half of a text object", "T* (more) Tj ET Q", true, true, true, true, false, false},
        {"first half of a text object", "q BT /F1 9 Tf 10 10 Td (half) Tj", true, true, false, false, true, false},
        {"text state before BT is page level", "/F1 9 Tf 2 Tr BT (x) Tj ET", true, true, false, false, false, false},
        {"Type 3 glyph", "500 0 0 0 400 600 d1 0 0 400 600 re f", true, true, false, false, false, true},
        {"unknown operator", "BT /F1 9 Tf (x) Tj ET app.alert", false, true, false, false, false, false},
        {"a CMap", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap", false, false, false, false, false,
         false},
        {"XML metadata", "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta/>", false, false, false, false,
         false, false},
        {"binary data", std::string("\x78\x9c\x2b\x54\x30\xd0\x33\x54", 8), false, false, false, false, false, false},
        {"PostScript procedure", "/F { 0 0 moveto } def", false, false, false, false, false, false},
        {"empty", "", false, false, false, false, false, false},
    };
    for (const ScanCase& c : cases) {
        const ContentFindings found = Scan(c.data);
        EXPECT_EQ(found.bContent, c.content) << c.name;
        // For data that is not content the other flags are left unchecked, so the paints value of
        // the unknown operator row is never compared.
        if (!c.content)
            continue;
        EXPECT_EQ(found.bPaints, c.paints) << c.name;
        EXPECT_EQ(found.bOpensInsideText, c.opensInsideText) << c.name;
        EXPECT_EQ(found.bRestoresUnsaved, c.restoresUnsaved) << c.name;
        EXPECT_EQ(found.bEndsInsideText, c.endsInsideText) << c.name;
        EXPECT_EQ(found.bGlyphProcedure, c.glyph) << c.name;
    }
}

TEST(ContentScanTest, NamesEachResourceOnceByKind)
{
    // F2 and Im0 are each used twice and expected once, and fonts are expected in order of first
    // use, F2 before F1. DeviceRGB is built in, not a named resource, so only CS0 is expected as a
    // colour space.
    const ContentFindings found = Scan("/GS1 gs BT /F2 10 Tf (a) Tj /F1 10 Tf (b) Tj /F2 12 Tf (c) Tj ET "
                                       "/Im0 Do /CS0 cs /DeviceRGB CS /P0 scn /Sh1 sh /Im0 Do");
    ASSERT_TRUE(found.bContent);
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::Font)], (std::vector<std::string>{"F2", "F1"}));
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::XObject)], std::vector<std::string>{"Im0"});
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::ExtGState)], std::vector<std::string>{"GS1"});
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::ColorSpace)], std::vector<std::string>{"CS0"});
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::Pattern)], std::vector<std::string>{"P0"});
    EXPECT_EQ(found.names[static_cast<size_t>(ResourceKind::Shading)], std::vector<std::string>{"Sh1"});
}

// Where a page draws decides its size when no surviving page tells: cm scales and moves, text
// lines move with Td, TD, T* and Tm, rectangles reach their far corner, q and Q undo cm.
TEST(ContentScanTest, ExtentFollowsMatricesAndPaths)
{
    // Under the cm the rectangle's far corner lands at 2*100+10 = 210 and 2*50+20 = 120. Q drops
    // that matrix, so the line's points count as written: the largest x, 310, comes from its end
    // and the largest y, 400, from its start.
    ContentFindings found = Scan("q 2 0 0 2 10 20 cm 0 0 100 50 re f Q 300 400 m 310 380 l S");
    ASSERT_TRUE(found.bExtent);
    EXPECT_DOUBLE_EQ(found.maxX, 310);
    EXPECT_DOUBLE_EQ(found.maxY, 400);

    // The lines start at (50, 830), then 20 lower at 810, then one leading of 14 lower at 796,
    // then 500 to the right at x 550. The maxima therefore come from the last and the first line.
    found = Scan("BT 14 TL 1 0 0 1 50 830 Tm (top) Tj 0 -20 Td (next) Tj T* (third) Tj 500 0 TD (right) Tj ET");
    ASSERT_TRUE(found.bExtent);
    EXPECT_DOUBLE_EQ(found.maxX, 550);
    EXPECT_DOUBLE_EQ(found.maxY, 830);

    // Saving and restoring state draws nothing, so no extent is reported.
    EXPECT_FALSE(Scan("q Q").bExtent);
}

} // namespace
