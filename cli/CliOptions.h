#pragma once

#include <string>
#include <vector>

// What the command line asked for.
struct CliOptions {
    enum class Overwrite { Ask, Always, Never };

    std::string outputFolder = "repaired";
    Overwrite overwrite = Overwrite::Ask;
    bool quiet = false;
    bool classicXref = false;
    bool help = false;
    bool version = false;
    bool json = false;
    // Files repaired at once, each in a process of its own; 0 until the run decides.
    unsigned jobs = 0;
    // Where the password of encrypted FILEs is read from ("-": standard input); "" for none.
    std::string passwordFile;
    // Set by the run for the processes it starts: one file, no progress.
    bool worker = false;
    std::vector<std::string> files;
};

// Reads the arguments (without the program name). On a usage error returns false and puts
// the reason into `error`.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

extern const char* const kUsageLine;
// The rest of --help, after the usage line.
extern const char* const kHelpBody;
