// PDFs made here, the way producers write them, rebuilt and then opened by other readers:
// qpdf must find no fault and pdfinfo must count every page.
#include <cstdio>
#include <memory>

#include "EngineTestSupport.h"

namespace {

// Writes objects and remembers where each starts, for a correct cross-reference table.
class PdfWriter {
public:
    explicit PdfWriter(std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : m_bytes(std::move(header)) {}

    void Object(int number, const std::string& body)
    {
        if (m_offsets.size() <= static_cast<size_t>(number))
            m_offsets.resize(number + 1, 0);
        m_offsets[number] = m_bytes.size();
        m_bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    void Stream(int number, const std::string& data)
    {
        Object(number, "<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    }
    // A cross-reference section for the objects written since the last one, then the trailer.
    void Xref(const std::string& trailerEntries)
    {
        size_t start = m_bytes.size();
        m_bytes += "xref\n0 1\n0000000000 65535 f \n";
        for (size_t n = m_firstNew; n < m_offsets.size(); ++n) {
            if (m_offsets[n] == 0)
                continue;
            std::string offset = std::to_string(m_offsets[n]);
            m_bytes += std::to_string(n) + " 1\n" + std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        }
        m_bytes += "trailer\n<</Size " + std::to_string(m_offsets.size()) + trailerEntries + ">>\nstartxref\n"
            + std::to_string(start) + "\n%%EOF\n";
        m_firstNew = m_offsets.size();
        m_lastXref = start;
    }
    size_t LastXref() const { return m_lastXref; }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
    std::vector<size_t> m_offsets;
    size_t m_firstNew = 0;
    size_t m_lastXref = 0;
};

std::string PageContent(int n)
{
    return "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(n) + ") Tj ET";
}

// Catalog 1, page tree 2, font 3, pages 4, 6, 8 with contents 5, 7, 9.
PdfWriter ThreePages()
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R 8 0 R]/Count 3/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int page = 0; page < 3; ++page) {
        int number = 4 + 2 * page;
        pdf.Object(number, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents "
                               + std::to_string(number + 1) + " 0 R>>");
        pdf.Stream(number + 1, PageContent(page + 1));
    }
    pdf.Xref("/Root 1 0 R/ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
    return pdf;
}

// Runs a command and returns its exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, ""};
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class RealFiles : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (RunCommand("command -v qpdf && command -v pdfinfo").first != 0)
            GTEST_SKIP() << "qpdf and pdfinfo are needed";
    }

    // Repairs the bytes and checks that both readers accept the result with `pages` pages.
    void ExpectReadable(const std::string& bytes, int pages)
    {
        RepairRun run = Repair(bytes);
        ASSERT_EQ(run.result, 1);
        auto [checkStatus, checkText] = RunCommand("qpdf --check '" + g_strOutputPath + "'");
        EXPECT_EQ(checkStatus, 0) << checkText;
        auto [infoStatus, infoText] = RunCommand("pdfinfo '" + g_strOutputPath + "'");
        EXPECT_EQ(infoStatus, 0) << infoText;
        size_t count = infoText.find("Pages:");
        ASSERT_NE(count, std::string::npos) << infoText;
        EXPECT_EQ(std::stoi(infoText.substr(count + 6)), pages) << infoText;
    }
};

} // namespace

TEST_F(RealFiles, IntactFileWithClassicXref)
{
    ExpectReadable(ThreePages().Bytes(), 3);
}

TEST_F(RealFiles, IncrementalUpdate)
{
    PdfWriter pdf = ThreePages();
    size_t previous = pdf.LastXref();
    pdf.Stream(7, PageContent(22));
    pdf.Object(10, "<</Title (Updated)>>");
    pdf.Xref("/Root 1 0 R/Info 10 0 R/Prev " + std::to_string(previous));
    ExpectReadable(pdf.Bytes(), 3);
}

TEST_F(RealFiles, DamagedFile)
{
    std::string bytes = ThreePages().Bytes();
    // Garbage between objects, a cross-reference table shifted out of place, a cut tail.
    bytes.insert(bytes.find("3 0 obj"), "\x01\x02 garbage \xFF\xFE\n");
    size_t xref = bytes.find("xref\n");
    bytes.replace(xref, 5, "xr\x00f\n", 5);
    bytes.resize(bytes.size() - 12);
    ExpectReadable(bytes, 3);
}
