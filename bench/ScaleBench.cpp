// Times RepairFile on generated damaged PDFs, each job in a child process of its own, and
// prints seconds, MB/s and the child's peak memory, each the median of several runs:
//  - the dense file (about a million small objects, 165 MB), the big-stream file (300 MB) and a
//    big-stream file of 5 GB, each beside cp, cp with the copy synced to the disk (as the repair
//    syncs its output) and mutool clean of the same file, runs of each taken in turn, and the
//    ratios of their times (goals: the big file within 1.3 times cp + sync, the dense file at
//    400 MB/s or more, the 5 GB file in time per MB within 10 % of the 300 MB file's and with its
//    peak memory);
//  - the dense kind at 20 MB and at 200 MB: linear work keeps their time per MB close
//    (within 1.5x);
//  - two small sources that a repair without bounds turns into gigabytes: 300 object streams
//    of 4 MB each in 1.2 MB, and one object under the highest number readers accept; for them
//    also the output's size (goal: under 100 MB peak, an output no larger than the objects
//    decoded from the source).
// Usage: dovrel-bench-scale [FOLDER (default: the temporary folder)] [amplifying (only the last)
//        | runs=N (default 5)] [no-5gb]
// Needs about 1 GB free in FOLDER, and 16 GB more for the 5 GB file (left out, with a note,
// where there is less); the files are deleted afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The median time and cpu of the runs, their highest peak; failed when one failed.
Figures Median(std::vector<Figures> runs)
{
    auto middle = [&runs](auto member) {
        std::vector<double> values;
        for (const Figures& run : runs)
            values.push_back(run.*member);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Figures median;
    median.seconds = middle(&Figures::seconds);
    median.cpuSeconds = middle(&Figures::cpuSeconds);
    median.succeeded = true;
    for (const Figures& run : runs) {
        median.peakMegabytes = std::max(median.peakMegabytes, run.peakMegabytes);
        median.succeeded = median.succeeded && run.succeeded;
    }
    return median;
}

// Repairs source `runs` times, and with `others` also copies it with cp (with and without a
// sync) and rewrites it with mutool clean as often, the runs of each kind taken in turn; every
// run starts with the source written out and no writes pending. Prints the medians and their
// ratios; returns the repair's figures. The source is deleted.
Figures Measure(const fs::path& folder, const fs::path& source, const std::string& title, bool others, int runs)
{
    const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
    std::printf("%s, %.1f MB, medians of %d runs\n", title.c_str(), megabytes, runs);
    const fs::path destination = folder / "out";
    const fs::path copy = folder / "copy.pdf";
    const std::vector<std::pair<std::string, std::function<Figures()>>> kinds = {
        {"RepairFile",
         [&] {
             fs::create_directories(destination);
             ::sync();
             Figures figures = RepairInChild(source, destination);
             fs::remove_all(destination);
             return figures;
         }},
        {"cp",
         [&] {
             return CommandInChild({"cp", source.string(), copy.string()});
         }},
        // The repair puts its output on the disk before it takes its name: so does this copy.
        {"cp + sync",
         [&] {
             return CommandInChild({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", source.string(), copy.string()});
         }},
        {"mutool clean",
         [&] {
             return CommandInChild({"mutool", "clean", source.string(), copy.string()});
         }},
    };
    const size_t kindsMeasured = others ? kinds.size() : 1;
    std::vector<std::vector<Figures>> measured(kindsMeasured);
    for (int run = 0; run < runs; ++run) {
        for (size_t kind = 0; kind < kindsMeasured; ++kind) {
            ::sync();
            measured[kind].push_back(kinds[kind].second());
            fs::remove(copy);
        }
    }
    std::vector<Figures> medians;
    for (size_t kind = 0; kind < kindsMeasured; ++kind) {
        medians.push_back(Median(measured[kind]));
        Print(kinds[kind].first, megabytes, medians.back());
    }
    if (others)
        std::printf("  RepairFile against cp + sync %.2fx, against mutool clean %.2fx\n",
                    medians[0].seconds / medians[2].seconds, medians[0].seconds / medians[3].seconds);
    fs::remove(source);
    Figures ours = medians[0];
    ours.megabytes = megabytes;
    return ours;
}

Figures MeasureDense(const fs::path& folder, double megabytes, bool others, int runs)
{
    fs::path source = folder / "dense.pdf";
    int pages = WriteDensePdf(source.string(), megabytes);
    return Measure(folder, source,
                   "dense: " + std::to_string(pages) + " pages, " + std::to_string(3 * pages) + " small objects",
                   others, runs);
}

Figures MeasureBigStreams(const fs::path& folder, uint64_t megabytes, int runs)
{
    fs::path big = folder / "big.pdf";
    LargePdfFacts facts = WriteLargeDamagedPdf(big.string(), megabytes);
    return Measure(folder, big, "big streams: " + std::to_string(facts.objects) + " objects", true, runs);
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
    bool amplifyingOnly = false;
    bool hugeFile = true;
    int runs = 5;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "amplifying")
            amplifyingOnly = true;
        else if (option == "no-5gb")
            hugeFile = false;
        else if (option.rfind("runs=", 0) == 0)
            runs = std::max(1, std::atoi(option.c_str() + 5));
    }
    fs::path folder = base / "dovrel-bench-scale";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bool amplifying = MeasureAmplifyingSources(folder);
    if (amplifyingOnly) {
        fs::remove_all(folder);
        return amplifying ? 0 : 1;
    }

    Figures dense = MeasureDense(folder, 165, true, runs);
    Figures streams = MeasureBigStreams(folder, 300, runs);
    // The source, and the output or a copy of it beside it, with room to spare.
    constexpr uint64_t kHugeMegabytes = 5000;
    const bool hugeFits = fs::space(folder).available > 16 * (uint64_t{1} << 30);
    Figures huge;
    if (hugeFile && hugeFits)
        huge = MeasureBigStreams(folder, kHugeMegabytes, runs);
    else if (hugeFile)
        std::printf("big streams, 5 GB: left out, less than 16 GB free in %s\n", folder.c_str());
    Figures small = MeasureDense(folder, 20, false, runs);
    Figures large = MeasureDense(folder, 200, false, runs);
    fs::remove_all(folder);
    if (!amplifying || !dense.succeeded || !streams.succeeded || !small.succeeded || !large.succeeded
        || (hugeFile && hugeFits && !huge.succeeded))
        return 1;
    std::printf("dense file: %.0f MB/s (goal: 400 MB/s or more)\n", dense.megabytes / dense.seconds);
    if (huge.succeeded)
        std::printf("time per MB, big streams 5 GB against 300 MB: %.2fx (goal: within 1.1x); peak %.0f MB against "
                    "%.0f MB\n",
                    MillisecondsPerMegabyte(huge) / MillisecondsPerMegabyte(streams), huge.peakMegabytes,
                    streams.peakMegabytes);
    std::printf("time per MB, dense 200 MB against 20 MB: %.2fx (linear work keeps this below 1.5x)\n",
                MillisecondsPerMegabyte(large) / MillisecondsPerMegabyte(small));
    return 0;
}
