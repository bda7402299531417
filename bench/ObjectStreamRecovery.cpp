// How many pages come back from damaged files whose pages lie in object streams: RepairFile
// against `qpdf in out` on the same files. The source is a many-page PDF that qpdf packs into
// object streams; the damage is a cut at every tenth of the file, 1 KiB overwritten at every
// tenth, and 32 small holes at random places. A page counts as recovered when pdftotext finds
// its own text in the output.
// Usage: dovrel-bench-objstm [PAGES (default 200)] [FOLDER (default: the temporary folder)]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "BenchFiles.h"
#include "BenchHost.h"
#include "repair/PDF_Repair.h"
#include "testsupport/PdfWriter.h"

namespace fs = std::filesystem;

namespace {

std::string PageMark(int page)
{
    return "Page " + std::to_string(page) + " of the sample";
}

// Catalog 1, page tree 2, font 3; page n is object 2n + 2 with contents 2n + 3.
std::string PlainPdf(int pages)
{
    PdfWriter pdf;
    std::string kids;
    for (int n = 1; n <= pages; ++n)
        kids += std::to_string(2 * n + 2) + " 0 R ";
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + "/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int n = 1; n <= pages; ++n) {
        pdf.Object(2 * n + 2,
                   "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>/ProcSet [/PDF /Text]>>/Contents "
                       + std::to_string(2 * n + 3) + " 0 R>>");
        pdf.Stream(2 * n + 3, "BT /F1 14 Tf 72 700 Td (" + PageMark(n) + ") Tj ET");
    }
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// The pages whose own text pdftotext finds in the file.
int RecoveredPages(const fs::path& pdf, int pages)
{
    if (!fs::exists(pdf))
        return 0;
    fs::path text = pdf;
    text += ".txt";
    if (Run("pdftotext '" + pdf.string() + "' '" + text.string() + "'") != 0)
        return 0;
    std::string found = ReadBytes(text);
    std::set<int> seen;
    for (int n = 1; n <= pages; ++n) {
        if (found.find(PageMark(n)) != std::string::npos)
            seen.insert(n);
    }
    return static_cast<int>(seen.size());
}

struct Damaged {
    std::string name;
    std::string bytes;
};

std::vector<Damaged> DamagedCopies(const std::string& intact)
{
    std::vector<Damaged> copies{{"intact", intact}};
    for (int tenth = 1; tenth <= 9; ++tenth) {
        size_t at = intact.size() * static_cast<size_t>(tenth) / 10;
        copies.push_back({"cut at " + std::to_string(tenth * 10) + "%", intact.substr(0, at)});
        std::string overwritten = intact;
        overwritten.replace(at, 1024, std::string(std::min<size_t>(1024, intact.size() - at), '\xAA'));
        copies.push_back({"1 KiB overwritten at " + std::to_string(tenth * 10) + "%", overwritten});
    }
    std::mt19937 random(7);
    std::string holes = intact;
    for (int hole = 0; hole < 32; ++hole) {
        size_t at = random() % (holes.size() - 64);
        holes.replace(at, 64, std::string(64, '\0'));
    }
    copies.push_back({"32 holes of 64 zero bytes", holes});
    return copies;
}

} // namespace

int main(int argc, char** argv)
{
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    fs::path folder = base / "dovrel-bench-objstm";
    fs::remove_all(folder);
    fs::create_directories(folder / "ours");
    WriteBytes(folder / "plain.pdf", PlainPdf(pages));
    if (Run("qpdf --object-streams=generate '" + (folder / "plain.pdf").string() + "' '"
            + (folder / "intact.pdf").string() + "'")
        != 0) {
        std::printf("qpdf failed; are qpdf and poppler-utils installed?\n");
        return 1;
    }

    BenchHost host;
    PDF_Repair engine;
    const JobSettings settings = SaveInto((folder / "ours").string() + "/");
    int oursTotal = 0;
    int qpdfTotal = 0;
    int counted = 0;
    std::printf("%-32s %8s %8s   (pages of %d)\n", "file", "ours", "qpdf", pages);
    for (const Damaged& copy : DamagedCopies(ReadBytes(folder / "intact.pdf"))) {
        fs::path source = folder / "damaged.pdf";
        WriteBytes(source, copy.bytes);
        fs::remove(folder / "ours" / "damaged.pdf");
        engine.RepairFile(source.string(), settings, host, nullptr);
        int ours = RecoveredPages(folder / "ours" / "damaged.pdf", pages);
        fs::path qpdfOut = folder / "qpdf.pdf";
        fs::remove(qpdfOut);
        // qpdf ends with 3 when it succeeded with warnings, as it does on a damaged file.
        int code = Run("qpdf '" + source.string() + "' '" + qpdfOut.string() + "'");
        int theirs = code == 0 || code == 3 ? RecoveredPages(qpdfOut, pages) : 0;
        std::printf("%-32s %8d %8d\n", copy.name.c_str(), ours, theirs);
        if (copy.name != "intact") {
            oursTotal += ours;
            qpdfTotal += theirs;
            ++counted;
        }
    }
    double all = static_cast<double>(counted) * pages;
    std::printf("damaged files: ours %.1f%% of pages, qpdf %.1f%%\n", 100.0 * oursTotal / all, 100.0 * qpdfTotal / all);
    fs::remove_all(folder);
    return 0;
}
