/*
 * Builds damaged PDFs whose size grows in step with the page count. The dense variant turns
 * megabytes into a page count and hands over to the general writer, which settles all object
 * numbers by arithmetic first, so an object can refer to one written later. The damage comes last,
 * in the cross-reference data.
 */
#include "ScalePdf.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "BenchFiles.h"
#include "testsupport/PdfWriter.h"

namespace {

constexpr int kKidsPerNode = 100;

// Text lines up to about `bytes` bytes.
std::string PageText(int page, size_t bytes)
{
    std::string text = "BT /F1 11 Tf 72 760 Td 14 TL\n";
    // The 80 spare bytes leave room for one more line: a limit of 205 gives three lines and 169
    // bytes in total.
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
    // For 250 pages there are 3 nodes, so first is 6 and page 0 takes objects 6, 7 and 8.
    const int first = 3 + nodes;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    PdfWriter pdf;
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
    // Built once and shared, so every page reads "Page 0" and has equally long contents. The
    // subtraction is unsigned, so bytesPerPage must not be below 400.
    const std::string text = PageText(0, bytesPerPage - 400);
    for (int p = 0; p < pages; ++p) {
        int page = first + 3 * p;
        pdf.Object(page, "<</Type/Page/Parent " + std::to_string(3 + p / kKidsPerNode)
                             + " 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 " + std::to_string(page + 2)
                             + " 0 R>>>>/Contents " + std::to_string(page + 1) + " 0 R>>");
        pdf.Stream(page + 1, text);
        pdf.Object(page + 2, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
        pdf.SpillTo(out);
    }
    const int size = first + 3 * pages;
    pdf.Put(WrongOffsetsXref(size));
    // Size is one more than the highest object number. The startxref value 4 lies near the file's
    // start, not at the table.
    pdf.Put("trailer\n<</Size " + std::to_string(size) + "/Root 1 0 R>>\nstartxref\n4\n%%EOF\n");
    pdf.SpillTo(out);
    return pdf.Offset();
}

int WriteDensePdf(const std::string& path, double megabytes)
{
    // Written with 605 bytes a page, a page comes out at about 495 bytes.
    constexpr size_t kBytesPerPage = 605;
    constexpr double kMegabytesPerPage = 495e-6;
    const int pages = static_cast<int>(megabytes / kMegabytesPerPage);
    WriteScalePdf(path, pages, kBytesPerPage);
    return pages;
}
