// dovrel-repair: the repair engine on the command line, for many files or scripts.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CliOptions.h"
#include "EndOnSignal.h"
#include "FileResult.h"
#include "JsonText.h"
#include "OutputNames.h"
#include "PasswordFile.h"
#include "StaleTemporaries.h"
#include "TerminalHost.h"
#include "TerminalProgress.h"
#include "TestHook.h"
#include "WholeWrite.h"
#include "WorkerPool.h"
#include "repair/PDF_Repair.h"

namespace {

// A source the engine refused without a reason from the system: a FIFO, a device, a socket
// (a folder gets "Is a directory" from the engine).
bool NotRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// What repairs the files of the run in this process.
struct LocalRepair {
    PDF_Repair& engine;
    const JobSettings& settings;
    EngineHost& host;
    TerminalProgress* progress;
    // Why the output folder could not be made; 0 when it was made or was there.
    int folderError;
};

// `written` is set as soon as the job has written the file, for a line made after a failure.
FileResult RepairHere(const std::string& file, const std::string& output, const LocalRepair& run, bool& written)
{
    PDF_Repair& engine = run.engine;
    TerminalProgress* const progress = run.progress;
    auto start = std::chrono::steady_clock::now();
    const RepairResult job = engine.RepairFile(file, run.settings, run.host, progress);
    written = job.Written();
    FileResult result;
    result.source = file;
    result.output = output;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (progress)
        progress->Finish();
    result.reason = FailureReason(job);
    // The job's own message first, then what the system said, for scripts and their logs. Where
    // the output folder could not be made, what the system said then is why the output is not.
    const std::string why =
        run.folderError != 0 && engine.SystemError() == ENOENT ? std::strerror(run.folderError) : engine.SystemReason();
    if (!why.empty() && !result.reason.empty())
        result.reason += ": " + why;
    else if (job.outcome == RepairResult::Outcome::SourceUnreadable && !result.reason.empty() && NotRegularFile(file))
        result.reason += ": not a regular file";
    // The file's line carries a failure's message; one that came with a written file goes to
    // standard error, in one write (the processes of -j share it).
    if (job.Written() && !job.message.empty())
        std::cerr << ("dovrel-repair:" + job.message + '\n');
    result.userPasswordNeeded = engine.UserPasswordNeeded();
    result.passwordRefused = engine.PasswordRefused();
    result.objectStreamsLeft = engine.ObjectStreamsBeyondLimit();
    if (job.Written()) {
        result.status = FileResult::Status::Written;
        result.output = job.outputPath;
        result.pages = engine.PagesListed();
        result.objects = engine.ObjectsCopied();
        result.streamsMended = engine.StreamsMended();
        result.bytesFoundAgain = engine.BytesFoundAgain();
        result.pagesFromContent = engine.PagesFromContent();
        result.pagesLostContent = engine.PagesLostContent();
        result.fontsReplaced = engine.FontsReplaced();
    } else {
        result.status =
            job.outcome == RepairResult::Outcome::Declined ? FileResult::Status::Kept : FileResult::Status::Failed;
    }
    return result;
}

// The options of the processes that repair one file each.
std::vector<std::string> WorkerArguments(const CliOptions& options)
{
    std::vector<std::string> arguments = {"dovrel-repair", "--worker", "-o", options.outputFolder};
    if (options.overwrite != CliOptions::Overwrite::Ask)
        arguments.push_back(options.overwrite == CliOptions::Overwrite::Always ? "--force" : "--no-clobber");
    for (auto [on, option] : {std::pair{options.quiet, "--quiet"}, std::pair{options.classicXref, "--classic-xref"},
                              std::pair{options.json, "--json"}})
        if (on)
            arguments.push_back(option);
    return arguments;
}

// The file's repair and its line, within one boundary: what fails for want of memory costs that
// file alone, and a file already written is still told as written.
std::string RepairedLine(const std::string& file, const std::string& output, const LocalRepair& run,
                         const CliOptions& options, bool& written)
{
    written = false;
    try {
        return ResultLine(RepairHere(file, output, run, written), options.json, options.quiet);
    } catch (...) {
    }
    try {
        FileResult result{file, output, written ? FileResult::Status::Written : FileResult::Status::Failed,
                          written ? "" : kNoMemoryReason};
        // The counts went with the line that could not be made.
        return ResultLine(result, options.json, true);
    } catch (...) {
        WriteWhole(STDERR_FILENO, "dovrel-repair: not enough memory for a file's line\n");
        return {};
    }
}

unsigned JobsWanted(const CliOptions& options)
{
    // The password is handed to no other process: the files are repaired here.
    if (!options.passwordFile.empty())
        return 1;
    if (options.jobs != 0)
        return options.jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

int Run(int argc, char** argv)
{
    timespec runStart{};
    ::clock_gettime(CLOCK_REALTIME, &runStart);
    LoadTestHooks();
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "dovrel-repair: " << error << "\n" << kUsageLine << "Try 'dovrel-repair --help' for more.\n";
        return 2;
    }
    if (options.help || options.version) {
        if (options.help)
            std::cout << kUsageLine << kHelpBody;
        else
            std::cout << "dovrel-repair " DOVREL_VERSION "\n";
        return 0;
    }

    Password password;
    if (!options.passwordFile.empty() && !password.Read(options.passwordFile, error)) {
        std::cerr << "dovrel-repair: " << error << "\n";
        return 2;
    }

    std::error_code folderError;
    std::filesystem::create_directories(options.outputFolder, folderError);
    const std::string folder = options.outputFolder.back() == '/' ? options.outputFolder : options.outputFolder + "/";
    // What an earlier run ended by SIGKILL or a crash left behind.
    if (!options.worker) {
        if (size_t swept = RemoveStaleTemporaries(folder, runStart); swept != 0)
            std::cerr << ("dovrel-repair: removed " + std::to_string(swept)
                          + (swept == 1 ? " temporary file" : " temporary files") + " left in " + TextName(folder)
                          + " by an earlier run that was cut short\n");
    }

    // Sources that would be written over an earlier source's output fail before any repair.
    std::vector<std::string> outputs;
    for (const std::string& file : options.files)
        outputs.push_back(OutputPathOf(file, folder));
    std::vector<bool> repeated = RepeatedOutputs(outputs);
    std::vector<std::string> lines(options.files.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (repeated[i])
            lines[i] = ResultLine(FileResult{options.files[i], outputs[i], FileResult::Status::Failed, kSameNameReason},
                                  options.json, options.quiet);

    size_t toRepair = static_cast<size_t>(std::count(repeated.begin(), repeated.end(), false));
    unsigned jobs = static_cast<unsigned>(std::min<size_t>(JobsWanted(options), toRepair));
    // Where no worker can be started, the files left are repaired here.
    size_t first = 0;
    int exitCode = 0;
    if (!options.worker && jobs > 1) {
        exitCode = RunInWorkers(
            WorkerArguments(options), options.files, lines, jobs,
            [&](size_t i, const std::string& reason) {
                return ResultLine(FileResult{options.files[i], outputs[i], FileResult::Status::Failed, reason},
                                  options.json, options.quiet);
            },
            first);
        if (first == options.files.size())
            return exitCode;
    }

    EndOnSignals(options.worker);
    // Files handed back by the workers keep what a run of several files does: no questions.
    const bool handedBack = !options.worker && jobs > 1;
    TerminalHost host(handedBack && options.overwrite == CliOptions::Overwrite::Ask ? CliOptions::Overwrite::Never
                                                                                    : options.overwrite);
    TerminalProgress progress(::isatty(STDERR_FILENO));
    TerminalProgress* const shownProgress = options.quiet || options.worker || handedBack ? nullptr : &progress;
    JobSettings settings;
    settings.bSaveMode = true;
    settings.strDestFolder = folder;
    settings.password = password.Text();
    auto engine = std::make_unique<PDF_Repair>();
    engine->SetClassicXref(options.classicXref);
    const LocalRepair run{*engine, settings, host, shownProgress, folderError.value()};

    for (size_t i = first; i < options.files.size(); ++i) {
        bool written = false;
        if (lines[i].empty())
            lines[i] = RepairedLine(options.files[i], outputs[i], run, options, written);
        exitCode = written ? exitCode : 1;
        // Each file's line is out before the next file begins, whatever signal comes. A worker
        // is done with its one file then, and ends as that file did.
        if (int signal = PrintLine(lines[i]); signal != 0 && !options.worker)
            return 128 + signal;
    }
    return exitCode;
}

int main(int argc, char** argv)
{
    // What the run itself needs before and between the files: without it, no file is repaired.
    try {
        return Run(argc, argv);
    } catch (...) {
        WriteWhole(STDERR_FILENO, "dovrel-repair: not enough memory\n");
        return 1;
    }
}
