/*
 * Turns the program's arguments into a CliOptions and holds the usage and help texts.
 * ParseCliOptions walks the arguments once from left to right, writing most settings straight into
 * the caller's options and handing job counts to ParseJobCount. The force and no-clobber choices
 * wait in local flags until the loop ends, because they can only be judged together. The first bad
 * argument stops the walk with a message in error.
 */
#include "CliOptions.h"

const char* const kUsageLine =
    "Usage: dovrel-repair [-o DIR] [--force | --no-clobber] [--quiet] [--classic-xref] [-j N] [--json]\n"
    "                     [--password-file PWFILE] FILE...\n";

// The defaults named here are not set by the parser: it leaves a field as the caller passed it
// when the option is absent, so a changed default has to be changed in this text as well.
const char* const kHelpBody =
    "Rebuilds each damaged PDF FILE into DIR under the same name, from the objects found in its\n"
    "bytes (the file's own cross-reference table is never trusted).\n"
    "\n"
    "  -o, --output DIR    folder for the rebuilt files (default: ./repaired, created when missing)\n"
    "  -f, -y, --force     replace existing files in DIR without asking\n"
    "  -n, --no-clobber    never replace existing files in DIR\n"
    "  -q, --quiet         no progress, and no page and stream counts on the file's line\n"
    "      --classic-xref  classic cross-reference layout: entries in write order\n"
    "  -j, --jobs N        repair N files at once (default: one per processor core)\n"
    "      --json          one JSON object per file instead of the file's line\n"
    "      --password-file PWFILE\n"
    "                      the password of encrypted FILEs (user or owner) is the first line of\n"
    "                      PWFILE, or of standard input with -; the files are then repaired one\n"
    "                      at a time\n"
    "  -h, --help          show this help\n"
    "  -V, --version       show the version\n"
    "  --                  every later argument is a FILE, even one that begins with -\n"
    "\n"
    "Each rebuilt file gets the line 'FILE -> DIR/NAME (N pages, M streams mended)': the pages\n"
    "in the rebuilt file and the streams whose bytes were mended. Where page dictionaries were\n"
    "lost and pages were made of their content, pages of the document kept empty because their\n"
    "content was lost, or lost fonts were stood in for, the line says so: '(12 pages, 9 rebuilt\n"
    "from content, 3 pages lost their content, 0 streams mended, 3 fonts replaced)'; damaged bytes of\n"
    "compressed streams that were found again are counted too: '(12 pages, 2 streams mended, 2 bytes\n"
    "found again)'. With --quiet the\n"
    "counts are left out. A file that was not rebuilt gets 'FILE: not repaired: REASON', the system's error text\n"
    "after the message when the system refused the file ('Source file is not opened !!:\n"
    "Permission denied'). The lines come in the order of the FILEs, each as soon as it and those\n"
    "before it are done. An encrypted FILE that needs a user password gets the line 'FILE:\n"
    "encrypted with a user password; object streams left as they are' before its own: the objects\n"
    "inside its object streams cannot be recovered. Given with --password-file, the password opens\n"
    "them; one that does not gets 'FILE: the password given does not open it; its encrypted parts\n"
    "are left as they are'.\n"
    "With --json each line is instead {\"source\", \"output\", \"status\" (written, failed or kept),\n"
    "\"reason\", \"pages\", \"objects\" (copied), \"streams_mended\", \"pages_from_content\",\n"
    "\"pages_lost_content\", \"fonts_replaced\", \"seconds\"}, and \"bytes_found_again\" where some were;\n"
    "bytes of a name\n"
    "that are not UTF-8 are written as \\udcXX.\n"
    "\n"
    "Without --force or --no-clobber an existing file is replaced only when you answer y;\n"
    "when standard input is not a terminal, or several files are repaired at once, it is kept,\n"
    "and the file counts as not rebuilt. A second FILE with the same name as an earlier one is\n"
    "not rebuilt: its output would replace the earlier one's.\n"
    "A file in which no page can be found is not rebuilt. A rebuilt file takes its name only\n"
    "once it is complete: a failure or an interruption never leaves a cut file.\n"
    "Exit status: 0 every file was rebuilt, 1 some file was not, 2 usage error,\n"
    "128 + the signal's number when interrupted.\n";

namespace {

// Also quoted in the error message for -j. A limit above 9999 would need the length check in
// ParseJobCount widened too.
constexpr unsigned kMaxJobs = 1024;

// Accepts plain decimal digits only, so a sign, a space or a suffix fails. jobs is overwritten
// before the range check: "0" and "2000" return false but leave 0 and 2000 in it.
bool ParseJobCount(const std::string& text, unsigned& jobs)
{
    // These checks keep std::stoul from throwing on empty, non-numeric or huge text. Leading zeros
    // count towards the length: "0008" gives 8, "00008" is refused.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    jobs = static_cast<unsigned>(std::stoul(text));
    return jobs >= 1 && jobs <= kMaxJobs;
}

} // namespace

// Expects args without the program name, since every element from index 0 is parsed. On false,
// error is set and options may be partly filled. Files are appended in order, while a repeated
// folder, job count or password file replaces the earlier one.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    bool optionsEnded = false;
    bool force = false;
    bool noClobber = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as files. After "--" everything does, including a
        // second "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = "option " + arg + " needs a folder";
                return false;
            }
            // The next argument is taken whatever it looks like, so "-o --force" names a folder
            // "--force" and does not force anything.
            options.outputFolder = args[++i];
        } else if (arg.rfind("--output=", 0) == 0 && arg.size() > 9) {
            // 9 is the length of "--output="; with nothing after the sign the argument falls
            // through to the unknown option error.
            options.outputFolder = arg.substr(9);
        } else if (arg == "-f" || arg == "-y" || arg == "--force") {
            force = true;
        } else if (arg == "-n" || arg == "--no-clobber") {
            noClobber = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--classic-xref") {
            options.classicXref = true;
        } else if (arg == "--jobs" || arg.rfind("-j", 0) == 0 || arg.rfind("--jobs=", 0) == 0) {
            bool separate = arg == "-j" || arg == "--jobs";
            // The value is the next argument for "-j 4", the text from index 2 for "-j4" and from
            // index 7 for "--jobs=4". A missing value becomes an empty string, which ParseJobCount
            // refuses.
            std::string count = separate ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(arg[1] == 'j' ? 2 : 7);
            if (!ParseJobCount(count, options.jobs)) {
                error = "option -j needs a number of files from 1 to " + std::to_string(kMaxJobs);
                return false;
            }
        } else if (arg == "--password-file") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = "option --password-file needs a file (- for standard input)";
                return false;
            }
            options.passwordFile = args[++i];
        } else if (arg.rfind("--password-file=", 0) == 0 && arg.size() > 16) {
            options.passwordFile = arg.substr(16);
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--worker") {
            // Accepted here but listed in neither the usage line nor the help text.
            options.worker = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-V" || arg == "--version") {
            options.version = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Checked after the loop, so the order of the two options does not matter, and the conflict is
    // an error even beside --help.
    if (force && noClobber) {
        error = "--force and --no-clobber exclude each other";
        return false;
    }
    options.overwrite = force       ? CliOptions::Overwrite::Always
                        : noClobber ? CliOptions::Overwrite::Never
                                    : CliOptions::Overwrite::Ask;
    // Help and version need no file, but an unknown option given with them has already failed in
    // the loop.
    if (options.files.empty() && !options.help && !options.version) {
        error = "no FILE given";
        return false;
    }
    return true;
}
