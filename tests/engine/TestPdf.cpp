#include "TestPdf.h"

#include "tests/RequiredTools.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <zlib.h>

namespace {

std::string Padded(size_t value, size_t digits)
{
    std::string text = std::to_string(value);
    return std::string(digits - std::min(digits, text.size()), '0') + text;
}

// A field of a cross-reference stream row, most significant byte first.
void AppendField(std::string& row, uint64_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        row += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

void PdfWriter::NoteOffset(int number)
{
    if (m_offsets.size() <= static_cast<size_t>(number))
        m_offsets.resize(number + 1, 0);
    m_offsets[number] = m_bytes.size();
}

void PdfWriter::Object(int number, const std::string& body)
{
    NoteOffset(number);
    m_bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfWriter::Stream(int number, const std::string& data)
{
    Object(number, "<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
}

void PdfWriter::Xref(const std::string& trailerEntries)
{
    size_t start = m_bytes.size();
    m_bytes += "xref\n0 1\n0000000000 65535 f \n";
    for (size_t n = m_firstNew; n < m_offsets.size(); ++n) {
        if (m_offsets[n] == 0)
            continue;
        m_bytes += std::to_string(n) + " 1\n" + Padded(m_offsets[n], 10) + " 00000 n \n";
    }
    m_bytes += "trailer\n<</Size " + std::to_string(m_offsets.size()) + trailerEntries + ">>\nstartxref\n"
        + std::to_string(start) + "\n%%EOF\n";
    m_firstNew = m_offsets.size();
    m_lastXref = start;
}

void PdfWriter::Packed(int container, int number, const std::string& body)
{
    std::vector<std::pair<int, std::string>>& objects = m_packed[container];
    m_packedPlaces[number] = PackedPlace{container, objects.size()};
    objects.emplace_back(number, body);
}

void PdfWriter::WriteObjectStreams()
{
    for (const auto& [container, objects] : m_packed)
        Object(container, ObjectStreamBody(objects));
    m_packed.clear();
}

void PdfWriter::XrefStream(int number, const std::string& trailerEntries)
{
    NoteOffset(number);
    int size = static_cast<int>(m_offsets.size());
    for (const auto& [packedNumber, place] : m_packedPlaces)
        size = std::max(size, packedNumber + 1);

    // Rows of W [1 4 2], each coded against the row above it (PNG Up, filter type 2).
    const size_t columns = 7;
    std::string rows;
    std::string above(columns, '\0');
    for (int n = 0; n < size; ++n) {
        std::string row;
        auto packed = m_packedPlaces.find(n);
        if (packed != m_packedPlaces.end()) {
            AppendField(row, 2, 1);
            AppendField(row, static_cast<uint64_t>(packed->second.container), 4);
            AppendField(row, packed->second.index, 2);
        } else if (static_cast<size_t>(n) < m_offsets.size() && m_offsets[n] != 0) {
            AppendField(row, 1, 1);
            AppendField(row, m_offsets[n], 4);
            AppendField(row, 0, 2);
        } else {
            AppendField(row, 0, 1);
            AppendField(row, 0, 4);
            AppendField(row, n == 0 ? 65535 : 0, 2);
        }
        rows += '\x02';
        for (size_t i = 0; i < columns; ++i)
            rows += static_cast<char>(static_cast<uint8_t>(row[i]) - static_cast<uint8_t>(above[i]));
        above = row;
    }
    std::string data = Deflate(rows);
    size_t start = m_bytes.size();
    m_bytes += std::to_string(number) + " 0 obj\n<</Type/XRef/Size " + std::to_string(size)
        + "/W [1 4 2]/Filter/FlateDecode/DecodeParms <</Predictor 12/Columns 7>>" + trailerEntries + "/Length "
        + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n"
        + std::to_string(start) + "\n%%EOF\n";
    m_lastXref = start;
}

ObjectStreamData PackObjects(const std::vector<std::pair<int, std::string>>& objects)
{
    std::string index;
    std::string body;
    for (const auto& [number, text] : objects) {
        index += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
    }
    return ObjectStreamData{index + body, index.size()};
}

std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects)
{
    ObjectStreamData packed = PackObjects(objects);
    std::string data = Deflate(packed.data);
    return "<</Type/ObjStm/N " + std::to_string(objects.size()) + "/First " + std::to_string(packed.first)
        + "/Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

std::string Deflate(const std::string& bytes)
{
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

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

void ReaderCheckedTest::SetUp()
{
    EngineTest::SetUp();
    if (RunCommand("command -v qpdf && command -v pdfinfo && command -v pdftotext").first != 0)
        DOVREL_GTEST_SKIP_OR_FAIL("qpdf and poppler-utils (pdfinfo, pdftotext) are needed");
}

void ReaderCheckedTest::ExpectReadable(const std::string& bytes, int pages, const std::vector<std::string>& texts)
{
    RepairRun run = Repair(bytes);
    ASSERT_EQ(run.result, 1);
    auto [checkStatus, checkText] = RunCommand("qpdf --check '" + lastJob.outputPath + "'");
    EXPECT_EQ(checkStatus, 0) << checkText;
    auto [infoStatus, infoText] = RunCommand("pdfinfo '" + lastJob.outputPath + "'");
    EXPECT_EQ(infoStatus, 0) << infoText;
    size_t count = infoText.find("Pages:");
    ASSERT_NE(count, std::string::npos) << infoText;
    EXPECT_EQ(std::stoi(infoText.substr(count + 6)), pages) << infoText;
    if (texts.empty())
        return;
    auto [textStatus, text] = RunCommand("pdftotext '" + lastJob.outputPath + "' -");
    EXPECT_EQ(textStatus, 0) << text;
    for (const std::string& expected : texts)
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
}

void ReaderCheckedTest::ExpectPageTexts(const std::vector<std::string>& texts)
{
    auto trimmed = [](std::string text) {
        const char* blanks = " \t\r\n\f";
        text.erase(0, text.find_first_not_of(blanks));
        text.erase(text.find_last_not_of(blanks) + 1);
        return text;
    };
    for (size_t page = 1; page <= texts.size(); ++page) {
        const std::string number = std::to_string(page);
        auto [status, text] = RunCommand("pdftotext -f " + number + " -l " + number + " '" + lastJob.outputPath + "' -");
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(trimmed(text), texts[page - 1]) << "page " << page;
    }
}
