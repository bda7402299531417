// What comes back from damaged files: RepairFile against `qpdf in out` and `mutool clean in out`
// on the same files in one run. The intact sources are made here by several producers (our own
// writer with a flat tree and with a nested tree listing its pages against their storage order,
// qpdf with object streams and linearized, Ghostscript from PostScript and from a PDF, and an
// incremental update that deletes a page); every page carries its own text "Page NNN mark".
// Each source is damaged in several ways: cut at several points, bytes flipped, blocks zeroed,
// cross-reference section and trailer lost, every LF turned into CR LF (a text-mode transfer). For each output: the
// pages whose own text pdftotext finds, the pages in the original's order (the longest run of them in order), pages
// that do not belong (blank, repeated, deleted ones), and whether qpdf --check, pdfinfo and mutool accept it. Intact
// sources must come back with exactly their pages in their order. A second set holds the same sources encrypted by qpdf
// with an empty user password (RC4 40 and 128 bits, AES-128, AES-256) and their object streams generated, their
// cross-reference data damaged or lost. Usage: dovrel-bench-recovery [PAGES (default 24)] [FOLDER (default: the
// temporary folder)]
//        [DAMAGE (only the damages whose name holds this text; the intact sources always)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "BenchFiles.h"
#include "BenchHost.h"
#include "repair/PDF_Repair.h"
#include "testsupport/PdfWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Mark(int page)
{
    char text[32];
    std::snprintf(text, sizeof text, "Page %03d mark", page);
    return text;
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string PageBody(int contents)
{
    return "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents " + std::to_string(contents)
           + " 0 R>>";
}

std::string ContentBody(int page)
{
    std::string text = "BT /F1 14 Tf 72 700 Td (" + Mark(page) + ") Tj ET";
    return "<</Length " + std::to_string(text.size()) + ">>\nstream\n" + text + "\nendstream";
}

// A PDF with classic cross-reference table. Catalog 1, page tree 2, font 3; the pages and
// their contents follow from object 4 on. With `nested`, the pages are stored last page first
// and the tree reaches them through intermediate nodes of four pages each.
std::string OwnPdf(int pages, bool nested)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    const int nodes = nested ? (pages + 3) / 4 : 0;
    const int firstPage = 4 + nodes;
    auto pageObject = [&](int page) { return firstPage + 2 * (page - 1); };
    std::string kids;
    for (int node = 0; node < nodes; ++node)
        kids += std::to_string(4 + node) + " 0 R ";
    for (int page = 1; !nested && page <= pages; ++page)
        kids += std::to_string(pageObject(page)) + " 0 R ";
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + "/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int node = 0; node < nodes; ++node) {
        std::string nodeKids;
        int count = 0;
        for (int page = 4 * node + 1; page <= std::min(pages, 4 * node + 4); ++page, ++count)
            nodeKids += std::to_string(pageObject(page)) + " 0 R ";
        pdf.Object(4 + node,
                   "<</Type/Pages/Parent 2 0 R/Kids [" + nodeKids + "]/Count " + std::to_string(count) + ">>");
    }
    for (int i = 1; i <= pages; ++i) {
        int page = nested ? pages + 1 - i : i;
        pdf.Object(pageObject(page), PageBody(pageObject(page) + 1));
        pdf.Object(pageObject(page) + 1, ContentBody(page));
    }
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// OwnPdf(pages + 1), then an update that takes the last page but one out of the tree and
// changes the first page's text stream: the document has `pages` pages.
std::string UpdatedPdf(int pages)
{
    const std::string original = OwnPdf(pages + 1, false);
    std::string kids;
    for (int page = 1; page <= pages + 1; ++page) {
        if (page != pages)
            kids += std::to_string(4 + 2 * (page - 1)) + " 0 R ";
    }
    size_t previous = original.rfind("startxref\n") + 10;
    std::string prev = original.substr(previous, original.find('\n', previous) - previous);
    PdfWriter pdf(original);
    pdf.UseNumbersBelow(4 + 2 * (pages + 1));
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + "/MediaBox [0 0 612 792]>>");
    pdf.Object(5, ContentBody(1));
    pdf.Xref("/Root 1 0 R/Prev " + prev);
    return pdf.Bytes();
}

// The marks in page order of the document UpdatedPdf makes.
std::vector<int> UpdatedMarks(int pages)
{
    std::vector<int> marks;
    for (int page = 1; page <= pages + 1; ++page) {
        if (page != pages)
            marks.push_back(page);
    }
    return marks;
}

std::string PostScript(int pages)
{
    std::string ps = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) + "\n";
    for (int page = 1; page <= pages; ++page)
        ps += "%%Page: " + std::to_string(page) + " " + std::to_string(page)
              + "\n/Helvetica findfont 14 scalefont setfont 72 700 moveto (" + Mark(page) + ") show showpage\n";
    return ps + "%%EOF\n";
}

struct Source {
    std::string name;
    fs::path path;
    std::vector<int> marks; // the pages' marks in the document's order
};

// The intact sources; a producer that is missing or fails gives none.
std::vector<Source> MakeSources(const fs::path& folder, int pages)
{
    std::vector<int> inOrder(static_cast<size_t>(pages));
    for (int page = 1; page <= pages; ++page)
        inOrder[static_cast<size_t>(page - 1)] = page;
    std::vector<Source> sources;
    auto add = [&](const std::string& name, const std::vector<int>& marks) {
        fs::path path = folder / (name + ".pdf");
        if (fs::exists(path) && fs::file_size(path) > 0)
            sources.push_back({name, path, marks});
        else
            std::printf("(no source %s: its producer failed)\n", name.c_str());
    };
    WriteBytes(folder / "own-flat.pdf", OwnPdf(pages, false));
    add("own-flat", inOrder);
    WriteBytes(folder / "own-nested-reversed.pdf", OwnPdf(pages, true));
    add("own-nested-reversed", inOrder);
    WriteBytes(folder / "own-updated.pdf", UpdatedPdf(pages));
    add("own-updated", UpdatedMarks(pages));
    Run("qpdf --object-streams=generate " + Quoted(folder / "own-nested-reversed.pdf") + " "
        + Quoted(folder / "qpdf-objstm.pdf"));
    add("qpdf-objstm", inOrder);
    Run("qpdf --linearize " + Quoted(folder / "own-updated.pdf") + " " + Quoted(folder / "qpdf-linearized.pdf"));
    add("qpdf-linearized", UpdatedMarks(pages));
    WriteBytes(folder / "pages.ps", PostScript(pages));
    Run("ps2pdf " + Quoted(folder / "pages.ps") + " " + Quoted(folder / "gs-ps2pdf.pdf"));
    add("gs-ps2pdf", inOrder);
    Run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=1.7 -sOutputFile="
        + Quoted(folder / "gs-pdfwrite.pdf") + " " + Quoted(folder / "own-nested-reversed.pdf"));
    add("gs-pdfwrite", inOrder);
    return sources;
}

// Each source encrypted with an empty user password by every method, all objects that can be
// in object streams.
std::vector<Source> EncryptedSources(const fs::path& folder, const std::vector<Source>& sources)
{
    const std::pair<const char*, const char*> methods[] = {
        {"rc4-40", "40"}, {"rc4-128", "128 --use-aes=n"}, {"aes-128", "128 --use-aes=y"}, {"aes-256", "256"}};
    std::vector<Source> encrypted;
    for (const Source& source : sources) {
        for (auto [name, options] : methods) {
            Source copy{source.name + " " + name, folder / (source.name + "-" + name + ".pdf"), source.marks};
            Run("qpdf --allow-weak-crypto --object-streams=generate --encrypt '' owner " + std::string(options) + " -- "
                + Quoted(source.path) + " " + Quoted(copy.path));
            if (fs::exists(copy.path) && fs::file_size(copy.path) > 0)
                encrypted.push_back(copy);
            else
                std::printf("(no source %s: qpdf failed)\n", copy.name.c_str());
        }
    }
    return encrypted;
}

struct Damage {
    std::string name;
    std::function<std::string(const std::string&)> apply;
};

std::vector<Damage> Damages()
{
    std::vector<Damage> damages{{"intact", [](const std::string& b) { return b; }}};
    for (int percent : {25, 50, 75, 90, 98})
        damages.push_back({"cut " + std::to_string(percent) + "%", [percent](const std::string& b) {
                               return b.substr(0, b.size() * static_cast<size_t>(percent) / 100);
                           }});
    for (unsigned seed : {1u, 2u}) {
        damages.push_back({"16 bytes flipped #" + std::to_string(seed), [seed](const std::string& b) {
                               std::mt19937 random(seed);
                               std::string d = b;
                               for (int i = 0; i < 16; ++i)
                                   d[random() % d.size()] ^= static_cast<char>(1 + random() % 255);
                               return d;
                           }});
    }
    for (int percent : {30, 60}) {
        damages.push_back({"4 KiB zeroed at " + std::to_string(percent) + "%", [percent](const std::string& b) {
                               std::string d = b;
                               size_t at = d.size() * static_cast<size_t>(percent) / 100;
                               size_t n = std::min<size_t>(4096, d.size() - at);
                               d.replace(at, n, std::string(n, '\0'));
                               return d;
                           }});
    }
    // Everything from the last cross-reference section on (a table or a stream) is gone.
    damages.push_back({"xref and trailer lost", [](const std::string& b) {
                           size_t start = b.rfind("startxref");
                           size_t at = start == std::string::npos ? std::string::npos : b.rfind("xref", start - 1);
                           size_t stream = start == std::string::npos ? std::string::npos : b.rfind("/XRef", start);
                           if (stream != std::string::npos && (at == std::string::npos || stream > at))
                               at = b.rfind(" obj", stream);
                           return at == std::string::npos ? b.substr(0, b.size() / 2) : b.substr(0, at);
                       }});
    damages.push_back({"LF -> CR LF", ConvertedLineEnds});
    return damages;
}

// Damage to the cross-reference data that leaves the objects and the trailer's values, and a few
// of the general damages.
std::vector<Damage> XrefDamages()
{
    std::vector<Damage> damages{
        {"startxref lost",
         [](const std::string& b) {
             size_t at = b.rfind("startxref");
             return at == std::string::npos ? b : b.substr(0, at) + "startxref\n0\n%%EOF\n";
         }},
        {"xref stream zeroed",
         [](const std::string& b) {
             size_t type = b.rfind("/XRef");
             size_t data = type == std::string::npos ? std::string::npos : b.find("stream", type);
             size_t end = data == std::string::npos ? std::string::npos : b.find("endstream", data + 6);
             std::string d = b;
             if (end != std::string::npos)
                 d.replace(data + 7, end - data - 7, std::string(end - data - 7, '\0'));
             return d;
         }},
    };
    for (const Damage& damage : Damages()) {
        if (damage.name == "cut 90%" || damage.name == "4 KiB zeroed at 30%" || damage.name == "xref and trailer lost")
            damages.push_back(damage);
    }
    return damages;
}

struct Readers {
    bool qpdfClean = false;
    bool pdfinfo = false;
    bool mutool = false;
};

Readers Check(const fs::path& pdf)
{
    Readers readers;
    readers.qpdfClean = Run("qpdf --check " + Quoted(pdf)) == 0;
    readers.pdfinfo = Run("pdfinfo " + Quoted(pdf)) == 0;
    readers.mutool = Run("mutool info " + Quoted(pdf)) == 0;
    return readers;
}

// The mark of one page's text (0: none or several).
int MarkOf(const std::string& page)
{
    int mark = 0;
    int found = 0;
    for (size_t at = page.find("Page "); at != std::string::npos; at = page.find("Page ", at + 1)) {
        if (page.compare(at + 8, 5, " mark") == 0) {
            mark = std::atoi(page.c_str() + at + 5);
            ++found;
        }
    }
    return found == 1 ? mark : 0;
}

// The marks pdftotext finds on each page of the file, in page order. A page that poppler
// cannot build ends its extraction of the whole file; the pages are then read one by one.
std::vector<int> PageMarks(const fs::path& pdf)
{
    fs::path text = pdf;
    text += ".txt";
    std::vector<int> marks;
    if (Run("pdftotext " + Quoted(pdf) + " " + Quoted(text)) != 0)
        return marks;
    std::string all = ReadBytes(text);
    size_t begin = 0;
    for (size_t end = all.find('\f'); end != std::string::npos; begin = end + 1, end = all.find('\f', begin))
        marks.push_back(MarkOf(all.substr(begin, end - begin)));
    Run("pdfinfo " + Quoted(pdf) + " 2>/dev/null | sed -n 's/^Pages: *//p' > " + Quoted(text));
    const size_t pages = static_cast<size_t>(std::atoi(ReadBytes(text).c_str()));
    if (marks.size() >= pages)
        return marks;
    marks.clear();
    for (size_t page = 1; page <= pages; ++page) {
        const std::string number = std::to_string(page);
        Run("pdftotext -f " + number + " -l " + number + " " + Quoted(pdf) + " " + Quoted(text));
        marks.push_back(MarkOf(ReadBytes(text)));
    }
    return marks;
}

struct Tally {
    int files = 0;
    int outputs = 0;
    int pagesExpected = 0;
    int pagesFound = 0;
    int pagesInOrder = 0;
    int extraPages = 0;
    int filesOutOfOrder = 0;
    int qpdfClean = 0;
    int pdfinfo = 0;
    int mutool = 0;
    int allReaders = 0;
    int withoutPages = 0;
};

struct Outcome {
    int found = 0;
    int inOrder = 0;
    int extra = 0;
    bool exact = false;
};

// Pages found, the longest run of them in the original's order, and pages that do not belong.
Outcome Compare(const std::vector<int>& got, const std::vector<int>& expected)
{
    Outcome outcome;
    std::vector<int> rank(1000, -1);
    for (size_t i = 0; i < expected.size(); ++i)
        rank[static_cast<size_t>(expected[i])] = static_cast<int>(i);
    std::vector<bool> seen(expected.size(), false);
    std::vector<int> ranks;
    for (int mark : got) {
        int r = mark > 0 && mark < 1000 ? rank[static_cast<size_t>(mark)] : -1;
        if (r < 0 || seen[static_cast<size_t>(r)]) {
            ++outcome.extra;
            continue;
        }
        seen[static_cast<size_t>(r)] = true;
        ranks.push_back(r);
    }
    outcome.found = static_cast<int>(ranks.size());
    std::vector<int> tails;
    for (int r : ranks) {
        auto at = std::lower_bound(tails.begin(), tails.end(), r);
        if (at == tails.end())
            tails.push_back(r);
        else
            *at = r;
    }
    outcome.inOrder = static_cast<int>(tails.size());
    outcome.exact = outcome.extra == 0 && got.size() == expected.size() && outcome.inOrder == outcome.found
                    && outcome.found == static_cast<int>(expected.size());
    return outcome;
}

void Count(Tally& tally, bool written, const fs::path& out, const std::vector<int>& expected, Outcome* result)
{
    ++tally.files;
    tally.pagesExpected += static_cast<int>(expected.size());
    if (!written || !fs::exists(out))
        return;
    ++tally.outputs;
    Outcome outcome = Compare(PageMarks(out), expected);
    Readers readers = Check(out);
    tally.pagesFound += outcome.found;
    tally.pagesInOrder += outcome.inOrder;
    tally.extraPages += outcome.extra;
    tally.filesOutOfOrder += outcome.inOrder < outcome.found;
    tally.withoutPages += outcome.found == 0;
    tally.qpdfClean += readers.qpdfClean;
    tally.pdfinfo += readers.pdfinfo;
    tally.mutool += readers.mutool;
    tally.allReaders += readers.qpdfClean && readers.pdfinfo && readers.mutool;
    if (result)
        *result = outcome;
}

double Percent(int part, int whole)
{
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

void PrintTally(const char* tool, const Tally& t)
{
    std::printf("%-14s %4d/%-4d %6.1f%% %6.1f%% %5d %5d %6.1f%% %6.1f%% %6.1f%% %6.1f%% %5d\n", tool, t.outputs,
                t.files, Percent(t.pagesFound, t.pagesExpected), Percent(t.pagesInOrder, t.pagesExpected),
                t.filesOutOfOrder, t.extraPages, Percent(t.qpdfClean, t.outputs), Percent(t.pdfinfo, t.outputs),
                Percent(t.mutool, t.outputs), Percent(t.allReaders, t.outputs), t.withoutPages);
}

struct SetTallies {
    Tally ours;
    Tally qpdf;
    Tally mutool;
    Tally oursIntact;
    int intactExact = 0;
};

// Every source with every damage, repaired by us, qpdf and mutool clean; a line per file.
SetTallies RunSet(const fs::path& folder, const std::vector<Source>& sources, const std::vector<Damage>& damages)
{
    BenchHost host(false);
    PDF_Repair engine;
    const JobSettings settings = SaveInto((folder / "ours").string() + "/");
    SetTallies t;
    std::printf("%-22s %-24s %s\n", "source", "damage", "pages found/in order/extra: ours | qpdf | mutool clean");
    for (const Source& source : sources) {
        const std::string intact = ReadBytes(source.path);
        for (const Damage& damage : damages) {
            fs::path damaged = folder / "damaged.pdf";
            WriteBytes(damaged, damage.apply(intact));
            fs::path oursOut = folder / "ours" / "damaged.pdf";
            fs::remove(oursOut);
            bool written = engine.RepairFile(damaged.string(), settings, host, nullptr).Written();
            Outcome mine;
            Count(damage.name == "intact" ? t.oursIntact : t.ours, written, oursOut, source.marks, &mine);
            if (damage.name == "intact") {
                t.intactExact += mine.exact;
                std::printf("%-22s %-24s %d/%d/%d of %zu%s\n", source.name.c_str(), damage.name.c_str(), mine.found,
                            mine.inOrder, mine.extra, source.marks.size(), mine.exact ? "" : "  NOT EXACT");
                continue;
            }
            fs::path qpdfOut = folder / "qpdf.pdf";
            fs::remove(qpdfOut);
            // qpdf ends with 3 when it succeeded with warnings, as it does on a damaged file.
            int code = Run("qpdf " + Quoted(damaged) + " " + Quoted(qpdfOut));
            Outcome theirs;
            Count(t.qpdf, code == 0 || code == 3, qpdfOut, source.marks, &theirs);
            fs::path mutoolOut = folder / "mutool.pdf";
            fs::remove(mutoolOut);
            Outcome cleaned;
            Count(t.mutool, Run("mutool clean " + Quoted(damaged) + " " + Quoted(mutoolOut)) == 0, mutoolOut,
                  source.marks, &cleaned);
            std::printf("%-22s %-24s %2d/%2d/%d | %2d/%2d/%d | %2d/%2d/%d\n", source.name.c_str(), damage.name.c_str(),
                        mine.found, mine.inOrder, mine.extra, theirs.found, theirs.inOrder, theirs.extra, cleaned.found,
                        cleaned.inOrder, cleaned.extra);
        }
    }
    return t;
}

void PrintSet(const char* title, const SetTallies& t, size_t sources)
{
    std::printf("\n%s\n", title);
    std::printf("intact sources kept exactly (page count and order): %d of %zu\n\n", t.intactExact, sources);
    std::printf("damaged files: outputs written, pages found and in order (of the original's pages), files with\n"
                "pages out of order, pages that do not belong, outputs accepted by qpdf --check (clean), pdfinfo,\n"
                "mutool info, all three, and outputs without any page of the original\n");
    std::printf("%-14s %9s %7s %7s %5s %5s %7s %7s %7s %7s %5s\n", "tool", "outputs", "found", "order", "shuf", "extra",
                "qpdf", "pdfinfo", "mutool", "all", "empty");
    PrintTally("ours", t.ours);
    PrintTally("qpdf", t.qpdf);
    PrintTally("mutool clean", t.mutool);
}

} // namespace

int main(int argc, char** argv)
{
    const int pages = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 900) : 24;
    fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    fs::path folder = base / "dovrel-bench-recovery";
    fs::remove_all(folder);
    fs::create_directories(folder / "ours");
    if (Run("{ command -v qpdf && command -v pdfinfo && command -v pdftotext && command -v mutool; }") != 0) {
        std::printf("qpdf, poppler-utils (pdfinfo, pdftotext) and mupdf-tools (mutool) are needed\n");
        return 1;
    }
    std::vector<Source> sources = MakeSources(folder, pages);
    std::vector<Damage> damages = Damages();
    if (argc > 3) {
        const std::string only = argv[3];
        std::erase_if(damages,
                      [&](const Damage& d) { return d.name != "intact" && d.name.find(only) == std::string::npos; });
    }

    std::vector<Damage> xrefDamages = XrefDamages();
    xrefDamages.insert(xrefDamages.begin(), damages.front());
    std::vector<Source> encrypted = EncryptedSources(folder, sources);
    SetTallies plain = RunSet(folder, sources, damages);
    SetTallies locked = RunSet(folder, encrypted, xrefDamages);
    PrintSet("== sources as made", plain, sources.size());
    PrintSet("== encrypted with an empty user password, object streams generated", locked, encrypted.size());
    fs::remove_all(folder);
    return 0;
}
