// Times RepairFile on a large damaged PDF, and qpdf rewriting the same file (qpdf rebuilds a
// damaged cross-reference table too), and prints both speeds and their ratio.
// Usage: dovrel-bench-repair [MEGABYTES (default 500)] [FOLDER (default: the temporary folder)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchHost.h"
#include "LargePdf.h"
#include "repair/PDF_Repair.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 500;
    std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "dovrel-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "ours");
    std::filesystem::path source = folder / "large-damaged.pdf";

    std::cout << "Writing a damaged PDF of about " << megabytes << " MB..." << std::endl;
    LargePdfFacts facts = WriteLargeDamagedPdf(source.string(), megabytes);
    double mb = static_cast<double>(facts.bytes) / 1e6;
    std::printf("source: %.1f MB, %d objects, %d pages\n", mb, facts.objects, facts.pages);

    // Both runs start with the source on disk and no writes pending, so neither pays for the
    // other's write-back.
    ::sync();
    BenchHost host;
    PDF_Repair engine;
    auto start = std::chrono::steady_clock::now();
    int written =
        engine.RepairFile(source.string(), SaveInto((folder / "ours").string() + "/"), host, nullptr).Written();
    double ours = SecondsSince(start);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("RepairFile: %.2f s, %.0f MB/s, result %d, peak memory %.0f MB\n", ours, mb / ours, written,
                static_cast<double>(usage.ru_maxrss) / 1024);

    ::sync();
    std::string command = "qpdf '" + source.string() + "' '" + (folder / "qpdf.pdf").string() + "' 2>/dev/null";
    start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double theirs = SecondsSince(start);
    // qpdf ends with 3 when it succeeded with warnings, as it does on a damaged file.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0 && code != 3) {
        std::printf("qpdf failed (exit %d); is it installed?\n", code);
        return 1;
    }
    std::printf("qpdf:       %.2f s, %.0f MB/s (exit %d)\n", theirs, mb / theirs, code);
    std::printf("ratio: RepairFile is %.1f times as fast as qpdf\n", theirs / ours);
    std::filesystem::remove_all(folder);
    return written == 1 ? 0 : 1;
}
