// Times RepairFile on generated damaged PDFs, each job in a child process of its own, and
// prints seconds, MB/s and the child's peak memory:
//  - the dense file (about a million small objects, 165 MB) and the big-stream file (300 MB),
//    each beside cp, cp with the copy synced to the disk (as the repair syncs its output) and
//    mutool clean of the same file in the same run;
//  - the dense kind at 20 MB and at 200 MB: linear work keeps their time per MB close
//    (within 1.5x);
//  - two small sources that a repair without bounds turns into gigabytes: 300 object streams
//    of 4 MB each in 1.2 MB, and one object under the highest number readers accept; for them
//    also the output's size (goal: under 100 MB peak, an output no larger than the objects
//    decoded from the source).
// Usage: dovrel-bench-scale [FOLDER (default: the temporary folder)] [amplifying (only the last)]
// Needs about 1 GB free in FOLDER; the files are deleted afterwards.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "BenchFiles.h"
#include "ChildRun.h"
#include "LargePdf.h"
#include "ScalePdf.h"
#include "testsupport/AmplifyingSources.h"

namespace {

namespace fs = std::filesystem;

void Print(const std::string& what, double megabytes, const Figures& figures)
{
    std::printf("  %-12s %7.2f s  %7.2f ms/MB  %6.0f MB/s  cpu %6.2f s  peak %5.0f MB%s\n", what.c_str(),
                figures.seconds, 1000 * figures.seconds / megabytes, megabytes / figures.seconds, figures.cpuSeconds,
                figures.peakMegabytes, figures.succeeded ? "" : "  FAILED");
    std::fflush(stdout);
}

// Repairs source, and with `others` also copies it with cp and rewrites it with mutool clean;
// every run starts with the source written out and no writes pending. Returns the repair's
// figures; the source is deleted.
Figures Measure(const fs::path& folder, const fs::path& source, const std::string& title, bool others)
{
    double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
    std::printf("%s, %.1f MB\n", title.c_str(), megabytes);
    fs::path destination = folder / "out";
    fs::create_directories(destination);
    ::sync();
    Figures ours = RepairInChild(source, destination);
    ours.megabytes = megabytes;
    Print("RepairFile", megabytes, ours);
    fs::remove_all(destination);
    if (others) {
        fs::path copy = folder / "copy.pdf";
        ::sync();
        Print("cp", megabytes, CommandInChild({"cp", source.string(), copy.string()}));
        fs::remove(copy);
        // The repair puts its output on the disk before it takes its name: so does this copy.
        ::sync();
        Print("cp + sync", megabytes,
              CommandInChild({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", source.string(), copy.string()}));
        fs::remove(copy);
        ::sync();
        Print("mutool clean", megabytes, CommandInChild({"mutool", "clean", source.string(), copy.string()}));
        fs::remove(copy);
    }
    fs::remove(source);
    return ours;
}

Figures MeasureDense(const fs::path& folder, double megabytes, bool others)
{
    fs::path source = folder / "dense.pdf";
    int pages = WriteDensePdf(source.string(), megabytes);
    return Measure(folder, source,
                   "dense: " + std::to_string(pages) + " pages, " + std::to_string(3 * pages) + " small objects",
                   others);
}

// Repairs a small source that could amplify and prints its peak memory and its output's size
// beside the objects it holds decoded.
bool MeasureAmplifying(const fs::path& folder, const std::string& title, const std::string& bytes,
                       double decodedMegabytes)
{
    fs::path source = folder / "amplifying.pdf";
    WriteBytes(source, bytes);
    fs::path destination = folder / "out";
    fs::create_directories(destination);
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    const Figures figures = RepairInChild(source, destination);
    const fs::path output = destination / source.filename();
    const double outputMegabytes = fs::exists(output) ? static_cast<double>(fs::file_size(output)) / 1e6 : 0;
    std::printf("%s\n  source %.6f MB, its objects decoded %.6f MB: %.2f s, peak %.0f MB, output %.6f MB%s\n",
                title.c_str(), megabytes, decodedMegabytes, figures.seconds, figures.peakMegabytes, outputMegabytes,
                figures.succeeded ? "" : "  FAILED");
    std::fflush(stdout);
    fs::remove_all(destination);
    fs::remove(source);
    return figures.succeeded;
}

bool MeasureAmplifyingSources(const fs::path& folder)
{
    constexpr int kStreams = 300;
    constexpr size_t kObjectBytes = 4000000;
    const std::string highest = HighestNumberSource();
    // Both are measured, whether the first held or not.
    const bool streams =
        MeasureAmplifying(folder, "object streams: 300 of 4 MB each", ManyObjectStreamsSource(kStreams, kObjectBytes),
                          kStreams * static_cast<double>(kObjectBytes) / 1e6);
    const bool number =
        MeasureAmplifying(folder, "object number 8388607 alone", highest, static_cast<double>(highest.size()) / 1e6);
    return streams && number;
}

double MillisecondsPerMegabyte(const Figures& figures)
{
    return 1000 * figures.seconds / figures.megabytes;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    fs::path folder = base / "dovrel-bench-scale";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bool amplifying = MeasureAmplifyingSources(folder);
    if (argc > 2 && std::string(argv[2]) == "amplifying") {
        fs::remove_all(folder);
        return amplifying ? 0 : 1;
    }

    Figures dense = MeasureDense(folder, 165, true);
    fs::path big = folder / "big.pdf";
    LargePdfFacts facts = WriteLargeDamagedPdf(big.string(), 300);
    Figures streams = Measure(folder, big, "big streams: " + std::to_string(facts.objects) + " objects", true);
    Figures small = MeasureDense(folder, 20, false);
    Figures large = MeasureDense(folder, 200, false);
    fs::remove_all(folder);
    if (!amplifying || !dense.succeeded || !streams.succeeded || !small.succeeded || !large.succeeded)
        return 1;
    std::printf("time per MB, dense 200 MB against 20 MB: %.2fx (linear work keeps this below 1.5x)\n",
                MillisecondsPerMegabyte(large) / MillisecondsPerMegabyte(small));
    return 0;
}
