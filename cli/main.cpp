// dovrel-repair: the repair engine on the command line, for many files or scripts.
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "CliOptions.h"
#include "EndOnSignal.h"
#include "RecoveredCounts.h"
#include "TerminalHost.h"
#include "TerminalProgress.h"
#include "engine/EngineGlobals.h"

int main(int argc, char** argv)
{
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

    EndOnSignals();
    std::error_code ignored;
    std::filesystem::create_directories(options.outputFolder, ignored);
    TerminalHost host(options.overwrite);
    TerminalProgress progress(::isatty(STDERR_FILENO));
    g_pEngineHost = &host;
    g_pSaveDlg = options.quiet ? nullptr : &progress;
    g_bSaveMode = 1;
    g_strDestFolder = options.outputFolder.back() == '/' ? options.outputFolder : options.outputFolder + "/";
    g_repair.SetClassicXref(options.classicXref);

    int exitCode = 0;
    for (const std::string& file : options.files) {
        g_jobControl.Reset();
        int written = g_repair.RepairFile(file);
        progress.Finish();
        std::string reason = host.TakeFailureReason();
        if (written)
            std::cout << file << " -> " << g_strOutputPath
                      << (options.quiet ? "" : RecoveredCounts(g_repair.PagesListed(), g_repair.StreamsMended()))
                      << "\n";
        else
            std::cout << file << ": not repaired" << (reason.empty() ? "" : ": " + reason) << "\n";
        exitCode = written ? exitCode : 1;
        // A signal ends the program without flushing: each file's line is out before the next.
        std::cout.flush();
    }
    return exitCode;
}
