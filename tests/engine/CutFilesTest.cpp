// Files cut short (an interrupted download or copy): pages whose dictionaries were lost come
// back from their content streams, and fonts that were lost get standard stand-ins. The whole
// outputs were worked out by hand from the layout of the rebuilt file: header, copied objects
// newest first, the objects the job adds, page-tree root, catalog, cross-reference table (one
// line per number up to the highest), trailer, tail.
#include <map>
#include <string>

#include "TestPdf.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kHelvetica = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>";

std::string StreamObject(int number, const std::string& dictionaryEntries, const std::string& data)
{
    return std::to_string(number) + " 0 obj\n<<" + dictionaryEntries + "/Length " + std::to_string(data.size())
           + ">>\nstream\n" + data + "\nendstream\nendobj\n";
}

std::string Object(int number, const std::string& body)
{
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// The expected output, piece by piece: where each numbered object begins gives its table line.
class ExpectedOutput {
public:
    ExpectedOutput() : m_bytes(kHeader) {}
    // An object as the output holds it: its bytes up to the e of endobj, then "endobj\n".
    void Add(int number, const std::string& object)
    {
        m_at[number] = m_bytes.size();
        m_bytes += object;
    }
    std::string Finish(int size, int root)
    {
        const size_t xref = m_bytes.size() + 1;
        m_bytes += "\nxref\n0 " + std::to_string(size) + "\n";
        for (int number = 0; number < size; ++number) {
            char line[21];
            if (m_at.count(number))
                std::snprintf(line, sizeof line, "%010zu 00000 n \n", m_at[number]);
            else
                std::snprintf(line, sizeof line, "0000000000 65535 f \n");
            m_bytes += line;
        }
        return m_bytes + " \ntrailer\n<< \n/Size " + std::to_string(size) + " \n/Root " + std::to_string(root)
               + " 0 R  \r\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }

private:
    std::string m_bytes;
    std::map<int, size_t> m_at;
};

std::string PagesRoot(int number, const std::string& kids, int count)
{
    return Object(number, "<< \n   /Type /Pages\n   /Kids [" + kids + " ]\n/Count " + std::to_string(count) + "\n>>");
}

class CutFilesTest : public ReaderCheckedTest {
protected:
    // Repairs bytes with jobEngine; the output's bytes.
    std::string RepairKeepingCounts(const std::string& bytes)
    {
        RunJob(MakeSource(bytes));
        EXPECT_TRUE(lastJob.Written()) << lastJob.message;
        return ReadFileBytes(lastJob.outputPath);
    }
    // qpdf finds no fault, pdfinfo counts the pages and pdftotext finds each page's text.
    void ExpectReadablePages(const std::vector<std::string>& texts)
    {
        const std::string path = "'" + lastJob.outputPath + "'";
        auto [checkStatus, checkText] = RunCommand("qpdf --check " + path);
        EXPECT_EQ(checkStatus, 0) << checkText;
        auto [infoStatus, infoText] = RunCommand("pdfinfo " + path);
        const size_t count = infoText.find("Pages:");
        ASSERT_NE(count, std::string::npos) << infoText;
        EXPECT_EQ(std::stoul(infoText.substr(count + 6)), texts.size()) << infoText;
        for (size_t page = 1; page <= texts.size(); ++page) {
            const std::string number = std::to_string(page);
            // What a reader says of the parts that did not survive is no text of the page.
            auto [status, text] =
                RunCommand("(pdftotext -f " + number + " -l " + number + " " + path + " - 2>/dev/null)");
            EXPECT_NE(text.find(texts[page - 1]), std::string::npos) << "page " << page << ":\n" << text;
        }
    }
};

// A producer that writes every page's content first and the page dictionaries, fonts and page
// tree last, cut right after the content: each stream becomes a page, in file order, and a page
// written as two streams (the second one goes on inside the first one's text object) stays one.
TEST_F(CutFilesTest, ContentStreamsBecomePagesInOrder)
{
    const std::string one = StreamObject(1, "", "BT /F1 12 Tf 72 700 Td (Alpha words) Tj ET");
    const std::string two = StreamObject(2, "", "q BT /F1 12 Tf 14 TL 72 700 Td (Beta words) Tj");
    const std::string three = StreamObject(3, "", "T* (Gamma words) Tj ET Q");
    const std::string source = "%PDF-1.4\n" + one + two + three + "4 0 obj\n<</Type/Font/Subtype/Ty";

    // Highest number 3: root 5, catalog 6, and the job's own objects from 7 on: the first page,
    // the shared stand-in font, the second page.
    const std::string page = "<</Type/Page/Parent 5 0 R/MediaBox [0 0 612 792]/Resources <</Font<</F1 8 0 R>>>>"
                             "/Contents ";
    ExpectedOutput expected;
    expected.Add(3, three);
    expected.Add(2, two);
    expected.Add(1, one);
    expected.Add(7, Object(7, page + "1 0 R>>"));
    expected.Add(9, Object(9, page + "[2 0 R 3 0 R]>>"));
    expected.Add(8, Object(8, kHelvetica));
    expected.Add(5, PagesRoot(5, "7 0 R 9 0 R ", 2));
    expected.Add(6, Object(6, "<</Type/Catalog/Pages 5 0 R\n>>"));
    EXPECT_EQ(RepairKeepingCounts(source), expected.Finish(10, 6));
    EXPECT_EQ(jobEngine.PagesListed(), 2u);
    EXPECT_EQ(jobEngine.PagesFromContent(), 2u);
    EXPECT_EQ(jobEngine.FontsReplaced(), 1u);

    ExpectReadablePages({"Alpha words", "Beta words\nGamma words"});
}

// The page survived and its font did not: a standard font stands in under the lost font's
// number, chosen after the font descriptor the producer wrote before it (a serif: Times).
TEST_F(CutFilesTest, LostFontGetsStandIn)
{
    const std::string catalog = Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    const std::string tree = Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1>>");
    const std::string page = Object(3, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 300 200]"
                                       "/Resources <</Font <</F1 6 0 R>>>>/Contents 4 0 R>>");
    const std::string content = StreamObject(4, "", "BT /F1 12 Tf 20 100 Td (Lost font text) Tj ET");
    const std::string descriptor = Object(5, "<</Type/FontDescriptor/FontName/ABCDEF+LiberationSerif/Flags 34>>");
    const std::string source =
        "%PDF-1.4\n" + catalog + tree + page + content + descriptor + "6 0 obj\n<</Type/Font/Subtype/TrueT";

    // Highest number 5: root 7; the catalog keeps number 1, the page-tree node 2 is replaced.
    ExpectedOutput expected;
    expected.Add(5, descriptor);
    expected.Add(4, content);
    expected.Add(3, Object(3, "<</Type/Page/Parent 7 0 R/MediaBox [0 0 300 200]"
                              "/Resources <</Font <</F1 6 0 R>>>>/Contents 4 0 R>>"));
    expected.Add(6, Object(6, "<</Type/Font/Subtype/Type1/BaseFont/Times-Roman/Encoding/WinAnsiEncoding>>"));
    expected.Add(7, PagesRoot(7, "3 0 R ", 1));
    expected.Add(1, Object(1, "<</Type/Catalog/Pages 7 0 R\n>>"));
    EXPECT_EQ(RepairKeepingCounts(source), expected.Finish(8, 1));
    EXPECT_EQ(jobEngine.PagesFromContent(), 0u);
    EXPECT_EQ(jobEngine.FontsReplaced(), 1u);

    ExpectReadablePages({"Lost font text"});
}

// The page-tree node that gave a page its resources lies past the cut: the page gets resources
// built from what its content uses, a stand-in for its font.
TEST_F(CutFilesTest, PageWhoseInheritedResourcesWereLost)
{
    const std::string source = "%PDF-1.4\n" + Object(1, "<</Type/Catalog/Pages 2 0 R>>")
                               + Object(3, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 200 100]/Contents 4 0 R>>")
                               + StreamObject(4, "", "BT /F9 11 Tf 30 40 Td (Bare page text) Tj ET")
                               + "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1/Reso";
    const std::string output = RepairKeepingCounts(source);
    // Numbers 2 and 4 are named, 4 is the highest found: the root is 6, the new objects 7 and 8.
    EXPECT_NE(output.find("3 0 obj\n<</Resources 7 0 R/Type/Page/Parent 6 0 R/MediaBox [0 0 200 100]/Contents 4 0 R>>"
                          "\nendobj\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("7 0 obj\n<</Font<</F9 8 0 R>>>>\nendobj\n8 0 obj\n" + kHelvetica + "\nendobj\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(jobEngine.PagesFromContent(), 0u);
    EXPECT_EQ(jobEngine.FontsReplaced(), 1u);

    ExpectReadablePages({"Bare page text"});
}

// A form XObject and an annotation's appearance read like page content too; they are named by
// surviving objects (and the form is typed), so only the stream of the page whose dictionary was
// lost becomes a page. It takes the media box of the surviving page and its font's name.
TEST_F(CutFilesTest, FormsAndAppearancesAreNoPages)
{
    const std::string source =
        "%PDF-1.4\n" + StreamObject(1, "", "BT /F1 12 Tf 20 150 Td (Page one text) Tj ET")
        + StreamObject(2, "", "BT /F1 12 Tf 20 150 Td (Page two text) Tj ET")
        + StreamObject(3, "/Type/XObject/Subtype/Form/BBox [0 0 100 100]", "0 0 m 100 100 l S")
        + StreamObject(4, "", "0 0 1 rg 0 0 50 20 re f")
        + Object(5, "<</Type/Annot/Subtype/Square/Rect [0 0 50 20]/AP <</N 4 0 R>>>>")
        + Object(6, "<</Type/Page/Parent 9 0 R/MediaBox [0 0 400 300]/Resources <</Font <</F1 8 0 R>>"
                    "/XObject <</X1 3 0 R>>>>/Annots [5 0 R]/Contents 1 0 R>>")
        + "7 0 obj\n<</Type/Page/Parent 9 0 R/Medi";
    const std::string output = RepairKeepingCounts(source);
    EXPECT_EQ(jobEngine.PagesListed(), 2u);
    EXPECT_EQ(jobEngine.PagesFromContent(), 1u);
    EXPECT_EQ(jobEngine.FontsReplaced(), 1u);
    // The lost page-tree node 9 and font 8 are named: the new root (11) and catalog (12) and the
    // job's own objects take numbers above them, and the font gets its stand-in under 8.
    EXPECT_NE(output.find("8 0 obj\n" + kHelvetica + "\nendobj\n"), std::string::npos) << output;
    EXPECT_NE(output.find("13 0 obj\n<</Type/Page/Parent 11 0 R/MediaBox [0 0 400 300]/Resources <</Font<</F1 8 0 R>>>>"
                          "/Contents 2 0 R>>\nendobj\n"),
              std::string::npos)
        << output;
    for (const char* stray : {"/Contents 3 0 R", "/Contents 4 0 R"})
        EXPECT_EQ(output.find(stray), std::string::npos) << stray;

    ExpectReadablePages({"Page one text", "Page two text"});
}

// A file cut inside its page-tree root, its page dictionaries lost, whose destinations are kept
// in a name tree of several leaves (as dvipdfmx writes them), and one of whose tree nodes has a
// kid's number damaged into the catalog's: the leaves and the catalog, which surviving /Kids
// arrays name, are no pages; the pages come back from their content, and readers find no other.
TEST_F(CutFilesTest, WhatKidsArraysNameBesidePagesIsNoPage)
{
    const std::string source = "%PDF-1.4\n" + Object(1, "<</Type/Catalog/Pages 9 0 R/Names <</Dests 6 0 R>>>>")
                               + StreamObject(2, "", "BT /F1 12 Tf 72 700 Td (First page words) Tj ET")
                               + StreamObject(3, "", "BT /F1 12 Tf 72 700 Td (Second page words) Tj ET")
                               + Object(4, kHelvetica) + Object(6, "<</Kids [7 0 R 8 0 R]>>")
                               + Object(7, "<</Limits [(a) (a)]/Names [(a) [12 0 R /Fit]]>>")
                               + Object(8, "<</Limits [(b) (b)]/Names [(b) [13 0 R /Fit]]>>")
                               + Object(11, "<</Type/Pages/Parent 9 0 R/Kids [1 0 R]/Count 1>>")
                               + "9 0 obj\n<</Type/Pages/Kids [12 0 R 11 0 R]/Cou";
    RepairKeepingCounts(source);
    EXPECT_EQ(jobEngine.PagesListed(), 2u);
    EXPECT_EQ(jobEngine.PagesFromContent(), 2u);
    ExpectReadablePages({"First page words", "Second page words"});
}

} // namespace
