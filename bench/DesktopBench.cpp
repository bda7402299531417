// Times the desktop program's repair against the command line's on the dense file (about a
// million small objects, 165 MB) and the big-stream file (300 MB), each job in a child process
// of its own: dovrel-repair, RepairFile alone, and the desktop program's two jobs with their
// real dialogs on the display (Repair's Analysis run into the workspace, Save Current into a
// folder), three runs of each, taking turns. Prints the best run's seconds, CPU seconds and peak
// memory, the desktop's time against the command line's, and how often the progress bar changed
// and painted a second.
// Usage: xvfb-run -a dovrel-bench-desktop [FOLDER (default: the temporary folder)]
// Needs an X display and about 1 GB free in FOLDER; everything is deleted afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ChildRun.h"
#include "DesktopJob.h"
#include "LargePdf.h"
#include "ScalePdf.h"

namespace {

namespace fs = std::filesystem;

// Each kind of job runs this often, the kinds taking turns; the best run counts, so that a
// moment of load from elsewhere does not.
constexpr int kRounds = 3;

// The best runs of one kind of job: the least time and cpu, the highest peak; failed when any
// run failed. The same for the dialogs' own part, whose bar counts are those of its fastest run.
struct Best {
    Figures figures;
    DialogFigures dialog;
    int runs = 0;

    void Add(const Figures& run, const DialogFigures& runDialog = {})
    {
        if (runs++ == 0) {
            figures = run;
            dialog = runDialog;
            return;
        }
        figures.seconds = std::min(figures.seconds, run.seconds);
        figures.cpuSeconds = std::min(figures.cpuSeconds, run.cpuSeconds);
        figures.peakMegabytes = std::max(figures.peakMegabytes, run.peakMegabytes);
        figures.succeeded = figures.succeeded && run.succeeded;
        const double dialogCpu = std::min(dialog.cpuSeconds, runDialog.cpuSeconds);
        if (runDialog.seconds < dialog.seconds)
            dialog = runDialog;
        dialog.cpuSeconds = dialogCpu;
    }
};

// The desktop job in a child process; the figures of its dialog come back through a pipe.
void AddDesktopRun(Best& best, DesktopMode mode, const fs::path& source, const fs::path& folder)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        best.Add({});
        return;
    }
    const Figures figures = RunInChild([&] {
        ::close(channel[0]);
        DialogFigures dialog;
        const int status = RunDesktopJob(mode, source.string(), folder.string(), dialog);
        const bool sent = ::write(channel[1], &dialog, sizeof dialog) == static_cast<ssize_t>(sizeof dialog);
        return sent ? status : 1;
    });
    ::close(channel[1]);
    DialogFigures dialog;
    if (::read(channel[0], &dialog, sizeof dialog) != static_cast<ssize_t>(sizeof dialog))
        dialog = {};
    ::close(channel[0]);
    best.Add(figures, dialog);
}

void Print(const std::string& what, double megabytes, const Figures& figures, const std::string& note = "")
{
    std::printf("  %-17s %7.2f s  %6.0f MB/s  cpu %6.2f s  peak %5.0f MB%s%s\n", what.c_str(), figures.seconds,
                megabytes / figures.seconds, figures.cpuSeconds, figures.peakMegabytes,
                figures.succeeded ? "" : "  FAILED", note.c_str());
}

std::string AgainstCli(double seconds, double cpuSeconds, const Figures& cli)
{
    char text[80];
    std::snprintf(text, sizeof text, "  %.2fx the command line, cpu %.2fx", seconds / cli.seconds,
                  cpuSeconds / cli.cpuSeconds);
    return text;
}

// The whole child (the program's start included), then its dialog's run alone and what reached
// the dialog's progress bar a second.
void PrintDesktop(const std::string& what, double megabytes, const Best& desktop, const Figures& cli)
{
    Print(what, megabytes, desktop.figures, AgainstCli(desktop.figures.seconds, desktop.figures.cpuSeconds, cli));
    const DialogFigures& dialog = desktop.dialog;
    const double seconds = dialog.seconds > 0 ? dialog.seconds : 1;
    std::printf("  %-17s %7.2f s  %6.0f MB/s  cpu %6.2f s  %13s%s; progress bar: %d values, %d paints, "
                "%.1f values/s, %.1f paints/s\n",
                "  dialog alone", dialog.seconds, megabytes / seconds, dialog.cpuSeconds, "",
                AgainstCli(dialog.seconds, dialog.cpuSeconds, cli).c_str(), dialog.values, dialog.paints,
                dialog.values / seconds, dialog.paints / seconds);
}

// A fresh, empty folder: no job meets an output of an earlier one, so no overwrite question.
fs::path FreshFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Runs every kind of job on source, each run starting with the source written out and no writes
// pending and with an empty output folder; deletes the source. False when a job failed.
bool Measure(const fs::path& folder, const fs::path& source, const std::string& title)
{
    const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
    std::printf("%s, %.1f MB, best of %d runs\n", title.c_str(), megabytes, kRounds);
    const fs::path out = folder / "out";
    Best cli, engine, analysis, save;
    for (int round = 0; round < kRounds; ++round) {
        ::sync();
        cli.Add(CommandInChild(
            {DOVREL_BENCH_REPAIR_PROGRAM, "-q", "-f", "-o", FreshFolder(out).string(), source.string()}));
        ::sync();
        engine.Add(RepairInChild(source, FreshFolder(out)));
        ::sync();
        AddDesktopRun(analysis, DesktopMode::Analysis, source, FreshFolder(out));
        ::sync();
        AddDesktopRun(save, DesktopMode::Save, source, FreshFolder(out));
    }
    Print("dovrel-repair", megabytes, cli.figures);
    Print("RepairFile", megabytes, engine.figures);
    PrintDesktop("desktop analysis", megabytes, analysis, cli.figures);
    PrintDesktop("desktop save", megabytes, save, cli.figures);
    std::fflush(stdout);

    fs::remove_all(out);
    fs::remove(source);
    return cli.figures.succeeded && engine.figures.succeeded && analysis.figures.succeeded && save.figures.succeeded;
}

// The desktop jobs must not read or write the user's own settings, log or registrations.
void UseScratchHome(const fs::path& folder)
{
    const char* const variables[][2] = {{"HOME", "home"},
                                        {"XDG_CONFIG_HOME", "home/config"},
                                        {"XDG_DATA_HOME", "home/data"},
                                        {"XDG_STATE_HOME", "home/state"},
                                        {"XDG_CACHE_HOME", "home/cache"},
                                        {"XDG_RUNTIME_DIR", "home/runtime"}};
    for (const auto& [variable, relative] : variables) {
        const fs::path path = FreshFolder(folder / relative);
        fs::permissions(path, fs::perms::owner_all); // private, as a runtime folder must be
        ::setenv(variable, path.c_str(), 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "dovrel-bench-desktop needs an X display: run it under xvfb-run -a\n");
        return 2;
    }
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path folder = FreshFolder(base / "dovrel-bench-desktop");
    UseScratchHome(folder);

    const fs::path dense = folder / "dense.pdf";
    const int pages = WriteDensePdf(dense.string(), 165);
    bool succeeded = Measure(
        folder, dense, "dense: " + std::to_string(pages) + " pages, " + std::to_string(3 * pages) + " small objects");
    const fs::path big = folder / "big.pdf";
    const LargePdfFacts facts = WriteLargeDamagedPdf(big.string(), 300);
    succeeded = Measure(folder, big, "big streams: " + std::to_string(facts.objects) + " objects") && succeeded;
    fs::remove_all(folder);
    return succeeded ? 0 : 1;
}
