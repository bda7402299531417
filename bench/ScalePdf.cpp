#include "ScalePdf.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

constexpr int kKidsPerNode = 100;

class Writer {
public:
    explicit Writer(const std::string& path) : m_out(path, std::ios::binary | std::ios::trunc)
    {
        if (!m_out)
            throw std::runtime_error("cannot write " + path);
    }
    void Put(const std::string& text)
    {
        m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_nWritten += text.size();
    }
    void Object(int number, const std::string& body) { Put(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n"); }
    uint64_t Written() const { return m_nWritten; }

private:
    std::ofstream m_out;
    uint64_t m_nWritten = 0;
};

// Text lines up to about `bytes` bytes.
std::string PageText(int page, size_t bytes)
{
    std::string text = "BT /F1 11 Tf 72 760 Td 14 TL\n";
    for (int line = 0; text.size() + 80 < bytes; ++line)
        text += "(Page " + std::to_string(page) + ", line " + std::to_string(line) + ": the quick brown fox jumps) '\n";
    return text + "ET";
}

} // namespace

uint64_t WriteScalePdf(const std::string& path, int pages, size_t bytesPerPage)
{
    // 1 catalog, 2 root node; nodes 3 .. 3 + nodes - 1; then page p uses first + 3p (page),
    // first + 3p + 1 (contents), first + 3p + 2 (font).
    const int nodes = (pages + kKidsPerNode - 1) / kKidsPerNode;
    const int first = 3 + nodes;
    Writer pdf(path);
    pdf.Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    std::string kids;
    for (int node = 0; node < nodes; ++node)
        kids += std::to_string(3 + node) + " 0 R ";
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + ">>");
    for (int node = 0; node < nodes; ++node) {
        std::string nodeKids;
        int end = std::min(pages, (node + 1) * kKidsPerNode);
        for (int p = node * kKidsPerNode; p < end; ++p)
            nodeKids += std::to_string(first + 3 * p) + " 0 R ";
        pdf.Object(3 + node, "<</Type/Pages/Parent 2 0 R/Kids [" + nodeKids + "]/Count "
                                 + std::to_string(end - node * kKidsPerNode) + ">>");
    }
    const std::string text = PageText(0, bytesPerPage - 400);
    for (int p = 0; p < pages; ++p) {
        int page = first + 3 * p;
        pdf.Object(page, "<</Type/Page/Parent " + std::to_string(3 + p / kKidsPerNode)
                             + " 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 " + std::to_string(page + 2)
                             + " 0 R>>>>/Contents " + std::to_string(page + 1) + " 0 R>>");
        pdf.Object(page + 1, "<</Length " + std::to_string(text.size()) + ">>\nstream\n" + text + "\nendstream");
        pdf.Object(page + 2, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    }
    const int size = first + 3 * pages;
    pdf.Put("xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n");
    for (int n = 1; n < size; ++n) {
        char line[24];
        std::snprintf(line, sizeof line, "%010d 00000 n \n", n * 17);
        pdf.Put(line);
    }
    pdf.Put("trailer\n<</Size " + std::to_string(size) + "/Root 1 0 R>>\nstartxref\n4\n%%EOF\n");
    return pdf.Written();
}
