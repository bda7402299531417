// dovrel-repair run as a user runs it: folders, the overwrite choices, exit codes, and the
// sample damaged file that the run script repairs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/RequiredTools.h"
#include "tests/TmpfsMount.h"
#include "testsupport/AmplifyingSources.h"
#include "testsupport/PdfWriter.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = DOVREL_SAMPLES_DIR "/damaged-sample.pdf";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The members of one flat JSON object of strings and numbers, each value as its text (strings
// with \" \\ \n \t unescaped, other escapes kept as written); empty when the text is not
// such an object on one line.
std::map<std::string, std::string> JsonMembers(const std::string& line)
{
    std::map<std::string, std::string> members;
    size_t i = 0;
    auto readString = [&](std::string& text) {
        if (i >= line.size() || line[i++] != '"')
            return false;
        while (i < line.size() && line[i] != '"') {
            char c = line[i++];
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\' && i < line.size()) {
                char e = line[i++];
                text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                if (e == 'u')
                    text.insert(text.size() - 1, "\\");
            } else {
                text += c;
            }
        }
        return i++ < line.size();
    };
    if (line.empty() || line[i++] != '{')
        return {};
    while (true) {
        std::string name, value;
        if (!readString(name) || i >= line.size() || line[i++] != ':')
            return {};
        if (line[i] == '"') {
            if (!readString(value))
                return {};
        } else {
            size_t end = line.find_first_not_of("0123456789.", i);
            if (end == i || end == std::string::npos)
                return {};
            value = line.substr(i, end - i);
            i = end;
        }
        members[name] = value;
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        return line.substr(i) == "}" ? members : std::map<std::string, std::string>{};
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The names in a folder, sorted, hidden ones too; none when it is missing.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes this test process the reaper of the processes that its children leave behind, so that
// a test sees every process of a run end, also those whose parent died.
class Reaper {
public:
    Reaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Reaper()
    {
        WaitForAll();
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

    // Waits until no process is left to this one; their statuses by process id.
    std::map<pid_t, int> WaitForAll()
    {
        std::map<pid_t, int> statuses;
        int status = 0;
        for (pid_t pid; (pid = ::waitpid(-1, &status, 0)) > 0 || (pid < 0 && errno == EINTR);)
            if (pid > 0)
                statuses[pid] = status;
        return statuses;
    }
};

// Reads a descriptor to its end, waiting at most a minute between two reads.
std::string ReadToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    pollfd readable{fd, POLLIN, 0};
    while (::poll(&readable, 1, 60000) > 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

struct Result {
    int status = -1;
    std::string out; // standard output and standard error together
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "dovrel-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::copy_file(kSample, dir / "sample.pdf");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in the test folder with standard input that is not a terminal; its
    // standard error goes where errors says.
    Result Repair(const std::string& arguments, const char* errors = "2>&1",
                  const std::string& program = DOVREL_REPAIR_PROGRAM)
    {
        std::string command = "cd '" + dir.string() + "' && " + shellSetup + "'" + program + "' " + arguments + " <'"
                              + standardInput + "' " + errors;
        Result result;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Starts the program in the test folder with the test hook (cli/TestHook.h) in its
    // environment, standard input and standard error on /dev/null and standard output on out
    // (/dev/null when -1); returns its process id.
    pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& hook, int out = -1)
    {
        std::vector<const char*> argv = {"dovrel-repair"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        pid_t child = ::fork();
        if (child == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (!hook.empty())
                ::setenv("DOVREL_REPAIR_TEST_HOOK", hook.c_str(), 1);
            if (::chdir(dir.c_str()) == 0)
                ::execv(DOVREL_REPAIR_PROGRAM, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        return child;
    }

    // Copies of the sample under these names.
    void Copies(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            fs::copy_file(dir / "sample.pdf", dir / name, fs::copy_options::overwrite_existing);
    }

    fs::path dir;
    // Shell commands run before the program, in the same shell.
    std::string shellSetup;
    // What Repair gives the program as its standard input.
    std::string standardInput = "/dev/null";
};

} // namespace

TEST_F(CommandLine, RepairsIntoDefaultFolder)
{
    Result run = Repair("sample.pdf");
    EXPECT_EQ(run.status, 0) << run.out;
    // The file's line tells the pages of the rebuilt file and the streams mended.
    EXPECT_NE(run.out.find("sample.pdf -> repaired/sample.pdf (3 pages, 0 streams mended)\n"), std::string::npos)
        << run.out;
    // Progress goes to standard error as plain lines when it is not a terminal.
    EXPECT_NE(run.out.find("( Step 1 / 2 )\n( Step 2 / 2 )\n"), std::string::npos) << run.out;
    std::string output = ReadBytes(dir / "repaired/sample.pdf");
    EXPECT_EQ(output.substr(0, 9), "%PDF-1.4\r");
    EXPECT_NE(output.find("/Size 12 \n/Root 1 0 R  "), std::string::npos);
    if (std::system("command -v qpdf >/dev/null") == 0)
        EXPECT_EQ(std::system(("qpdf --check '" + (dir / "repaired/sample.pdf").string() + "' >/dev/null").c_str()), 0);
    else if (ToolsAreRequired())
        ADD_FAILURE() << "qpdf is needed to check the repaired file";
}

TEST_F(CommandLine, ExistingOutputChoices)
{
    fs::create_directory(dir / "out");
    struct Row {
        const char* options;
        int status;
        bool replaced;
    };
    for (Row row : {Row{"", 1, false}, Row{"--no-clobber", 1, false}, Row{"--force", 0, true}, Row{"-y", 0, true}}) {
        std::ofstream(dir / "out/sample.pdf", std::ios::trunc) << "old";
        Result run = Repair(std::string(row.options) + " -o out sample.pdf");
        EXPECT_EQ(run.status, row.status) << row.options << "\n" << run.out;
        EXPECT_EQ(ReadBytes(dir / "out/sample.pdf") != "old", row.replaced) << row.options;
    }
}

// A failure line gives the job's message, then the system's error text.
TEST_F(CommandLine, SomeFilesFail)
{
    fs::create_directory(dir / "folder.pdf");
    Result run = Repair("-q -o out missing.pdf folder.pdf sample.pdf");
    EXPECT_EQ(run.status, 1);
    // Each failure is told once, on its file's line (standard error is in run.out too).
    EXPECT_EQ(run.out.find("dovrel-repair:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("missing.pdf: not repaired: Source file is not opened !!: No such file or directory\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("folder.pdf: not repaired: Source file is not opened !!: Is a directory\n"),
              std::string::npos)
        << run.out;
    // --quiet leaves out the progress and the counts.
    EXPECT_NE(run.out.find("\nsample.pdf -> out/sample.pdf\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Step"), std::string::npos) << run.out;
}

// A write the system refuses after the output was created: the line gives its reason too, and
// no output is left behind.
TEST_F(CommandLine, RefusedWriteGivesTheSystemsReason)
{
    // The file size limit makes the output's first write fail; the signal it would raise is ignored.
    shellSetup = "trap '' XFSZ; ulimit -f 1; ";
    Result run = Repair("-q -o out sample.pdf");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("sample.pdf: not repaired: Destination file is not written !!: File too large\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(CommandLine, NeverWritesOverTheSource)
{
    std::string before = ReadBytes(dir / "sample.pdf");
    Result run = Repair("--force -o . sample.pdf");
    EXPECT_EQ(run.status, 1);
    // Said once, on the file's line.
    EXPECT_EQ(run.out,
              "sample.pdf: not repaired: Destination file is not opened !!: it would be the source file itself\n");
    EXPECT_EQ(ReadBytes(dir / "sample.pdf"), before);
}

// An output folder that cannot be made (a missing folder on a read-only file system, or in a
// folder without the right to write, where no read-only file system can be mounted): each
// file's line gives the system's reason for the folder, not that the output's folder is missing.
TEST_F(CommandLine, OutputFolderThatCannotBeMade)
{
    fs::create_directory(dir / "locked");
    TmpfsMount readOnly((dir / "locked").string(), MS_RDONLY, "size=1m");
    if (!readOnly.Mounted()) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot mount a read-only tmpfs here";
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string reason = readOnly.Mounted() ? "Read-only file system" : "Permission denied";
    for (const char* jobs : {"-j 1", "-j 2"}) {
        Copies({"b.pdf"});
        Result run = Repair(std::string("-q ") + jobs + " -o locked/sub/out sample.pdf b.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, 1) << jobs;
        EXPECT_EQ(run.out, "sample.pdf: not repaired: Destination file is not opened !!: " + reason
                               + "\nb.pdf: not repaired: Destination file is not opened !!: " + reason + "\n")
            << jobs;
    }
    if (!readOnly.Mounted())
        fs::permissions(dir / "locked", fs::perms::owner_all);
}

// Files in which no page can be found are not "repaired" into an empty document, in either
// cross-reference layout: the line says why, nothing is written, the status is 1.
TEST_F(CommandLine, NoPageIsAFailure)
{
    std::ofstream(dir / "empty.pdf");
    std::ofstream(dir / "notes.txt") << "just some text\n";
    for (const char* layout : {"", "--classic-xref "}) {
        Result run = Repair(std::string(layout) + "-q -o out empty.pdf notes.txt sample.pdf");
        EXPECT_EQ(run.status, 1) << layout;
        for (const char* file : {"empty.pdf", "notes.txt"})
            EXPECT_NE(
                run.out.find(std::string(file) + ": not repaired: No page could be recovered from this file !!\n"),
                std::string::npos)
                << run.out;
        EXPECT_NE(run.out.find("sample.pdf -> out/sample.pdf\n"), std::string::npos) << run.out;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            written.push_back(entry.path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{"sample.pdf"}) << layout;
        fs::remove_all(dir / "out");
    }
}

// Ctrl-C in the middle of a long repair: the program ends with 128 + SIGINT, and neither a cut
// file under the final name nor the temporary file is left; with several jobs the run passes
// the signal on to the processes that repair the files. Each source is a page followed by half
// a gigabyte of zeros (a sparse file), which keeps the scan busy.
TEST_F(CommandLine, InterruptLeavesNoCutFile)
{
    for (const char* name : {"long1.pdf", "long2.pdf"}) {
        std::ofstream(dir / name) << "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";
        fs::resize_file(dir / name, std::uintmax_t{512} << 20);
    }
    using Arguments = std::vector<std::string>;
    for (const Arguments& row :
         {Arguments{"-o", "out", "long1.pdf"}, Arguments{"-j", "2", "-o", "out", "long1.pdf", "long2.pdf"}}) {
        fs::create_directory(dir / "out");
        pid_t child = StartProgram(row, "");
        ASSERT_GE(child, 0);
        // The job is under way once a temporary file exists.
        bool started = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!started && std::chrono::steady_clock::now() < deadline && ::waitpid(child, nullptr, WNOHANG) == 0) {
            started = !fs::is_empty(dir / "out");
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(started) << "the repair never began writing";
        ASSERT_EQ(::kill(child, SIGINT), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << "status " << status;
        EXPECT_TRUE(fs::is_empty(dir / "out")) << row.size();
        fs::remove_all(dir / "out");
    }
}

// A page of its own, unlike the sample: what the jobs write must not depend on which process
// wrote it or on what it wrote before.
const char* const kOnePage = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";

// Several jobs at once write the same files, byte for byte, and the same lines in the same
// order (the order of the files) as one job at a time.
TEST_F(CommandLine, JobsAtOnceMatchOneAtATime)
{
    std::ofstream(dir / "page.pdf") << kOnePage;
    for (const char* copy : {"b.pdf", "c.pdf", "d.pdf"})
        fs::copy_file(dir / "sample.pdf", dir / copy);
    const std::string files = " sample.pdf missing.pdf page.pdf b.pdf c.pdf d.pdf";
    Result one = Repair("-j 1 -o one" + files, "2>/dev/null");
    Result three = Repair("-j 3 -o three" + files, "2>/dev/null");
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(three.status, 1);
    EXPECT_EQ(one.out, "sample.pdf -> one/sample.pdf (3 pages, 0 streams mended)\n"
                       "missing.pdf: not repaired: Source file is not opened !!: No such file or directory\n"
                       "page.pdf -> one/page.pdf (1 page, 0 streams mended)\n"
                       "b.pdf -> one/b.pdf (3 pages, 0 streams mended)\n"
                       "c.pdf -> one/c.pdf (3 pages, 0 streams mended)\n"
                       "d.pdf -> one/d.pdf (3 pages, 0 streams mended)\n");
    std::string expected = one.out;
    for (size_t at; (at = expected.find("one/")) != std::string::npos;)
        expected.replace(at, 4, "three/");
    EXPECT_EQ(three.out, expected);
    for (const char* name : {"sample.pdf", "page.pdf", "b.pdf", "c.pdf", "d.pdf"}) {
        EXPECT_FALSE(ReadBytes(dir / "one" / name).empty()) << name;
        EXPECT_EQ(ReadBytes(dir / "three" / name), ReadBytes(dir / "one" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "three/missing.pdf"));
}

// --json: one object per file, in one job and in several, with every field; names that need
// escaping stay one valid line.
TEST_F(CommandLine, JsonLines)
{
    const std::string odd = "o\"d\\d\td\xff.pdf";
    fs::copy_file(dir / "sample.pdf", dir / odd);
    for (const char* jobs : {"-j 1", "-j 2"}) {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        std::ofstream(dir / "out/kept.pdf") << "old";
        fs::copy_file(dir / "sample.pdf", dir / "kept.pdf", fs::copy_options::overwrite_existing);
        Result run =
            Repair(std::string("--json ") + jobs + " -o out sample.pdf missing.pdf o?d*.pdf kept.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, 1) << jobs;
        std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 4u) << run.out;
        struct Row {
            const char* source;
            const char* output;
            const char* status;
            const char* reason;
            const char* pages;
            const char* objects;
        };
        const Row rows[] = {
            {"sample.pdf", "out/sample.pdf", "written", "", "3", "7"},
            {"missing.pdf", "out/missing.pdf", "failed", "Source file is not opened !!: No such file or directory", "0",
             "0"},
            {"o\"d\\d\td\\udcff.pdf", "out/o\"d\\d\td\\udcff.pdf", "written", "", "3", "7"},
            {"kept.pdf", "out/kept.pdf", "kept", "the existing file was kept", "0", "0"},
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            std::map<std::string, std::string> members = JsonMembers(lines[i]);
            ASSERT_EQ(members.size(), 13u) << lines[i];
            EXPECT_EQ(members["source"], rows[i].source) << lines[i];
            EXPECT_EQ(members["output"], rows[i].output) << lines[i];
            EXPECT_EQ(members["status"], rows[i].status) << lines[i];
            EXPECT_EQ(members["reason"], rows[i].reason) << lines[i];
            EXPECT_EQ(members["pages"], rows[i].pages) << lines[i];
            EXPECT_EQ(members["objects"], rows[i].objects) << lines[i];
            EXPECT_EQ(members["streams_mended"], "0") << lines[i];
            EXPECT_EQ(members["bytes_found_again"], "0") << lines[i];
            EXPECT_EQ(members["pages_from_content"], "0") << lines[i];
            EXPECT_EQ(members["pages_lost_content"], "0") << lines[i];
            EXPECT_EQ(members["fonts_replaced"], "0") << lines[i];
            EXPECT_EQ(members["object_streams_left"], "0") << lines[i];
            EXPECT_NE(members["seconds"].find('.'), std::string::npos) << lines[i];
        }
        EXPECT_NE(run.out.find("{\"source\":\"o\\\"d\\\\d\\td\\udcff.pdf\","), std::string::npos) << run.out;
        EXPECT_EQ(ReadBytes(dir / "out/kept.pdf"), "old");
        EXPECT_FALSE(ReadBytes(dir / "out" / odd).empty());
    }
}

// A name with a line feed or a terminal's escape sequence stays on its one line, escaped, in
// one job and in several.
TEST_F(CommandLine, NamesEscapedInTheLine)
{
    Copies({"two\nlines.pdf", "esc\x1b[7m.pdf"});
    for (const char* jobs : {"-j 1", "-j 2"}) {
        fs::remove_all(dir / "out");
        Result run = Repair(std::string("-q ") + jobs
                                + " -o out 'two\nlines.pdf' \"$(printf 'esc\\033[7m.pdf')\" "
                                  "\"$(printf 'gone\\n.pdf')\"",
                            "2>/dev/null");
        EXPECT_EQ(run.out, "two\\nlines.pdf -> out/two\\nlines.pdf\nesc\\x1b[7m.pdf -> out/esc\\x1b[7m.pdf\n"
                           "gone\\n.pdf: not repaired: Source file is not opened !!: No such file or directory\n")
            << jobs;
    }
}

// One allocation of a run of two files fails, at each point in turn (in each process of the run
// alike): the run never aborts and leaves no temporary file. One job at a time, unless the run
// failed before its first file, each file gets its line: written, or not repaired for want of
// memory.
TEST_F(CommandLine, EachFailedAllocationCostsOneFileAtMost)
{
    Copies({"b.pdf"});
    const std::string preload = "export LD_PRELOAD='" DOVREL_FAILING_NEW "' ASAN_OPTIONS=verify_asan_link_order=0; ";
    const std::string noMemory = ": not repaired: The file could not be repaired: not enough memory !!";
    for (const char* jobs : {"-j 1", "-j 2"}) {
        shellSetup = preload + "export DOVREL_COUNT_NEW_INTO=count.txt; ";
        fs::remove_all(dir / "counted");
        ASSERT_EQ(Repair(std::string("-q ") + jobs + " -o counted sample.pdf b.pdf").status, 0);
        const long total = std::stol(ReadBytes(dir / "count.txt"));
        ASSERT_GT(total, 20);
        for (long n = 1; n <= total; ++n) {
            fs::remove_all(dir / "out");
            shellSetup = preload + "export DOVREL_FAIL_NEW_AT=" + std::to_string(n) + "; ";
            Result run = Repair(std::string("-q --force ") + jobs + " -o out sample.pdf b.pdf", "2>/dev/null");
            ASSERT_TRUE(run.status == 0 || run.status == 1) << jobs << ", allocation " << n << ": " << run.status;
            std::vector<std::string> entries = Entries(dir / "out");
            for (const std::string& entry : entries)
                EXPECT_TRUE(entry == "b.pdf" || entry == "sample.pdf") << jobs << ", allocation " << n << ": " << entry;
            if (std::string(jobs) != "-j 1" || run.out.empty())
                continue;
            std::vector<std::string> lines = Lines(run.out);
            ASSERT_EQ(lines.size(), 2u) << "allocation " << n << ": " << run.out;
            std::vector<std::string> written;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string name = i == 0 ? "sample.pdf" : "b.pdf";
                if (lines[i] == name + " -> out/" + name)
                    written.push_back(name);
                else
                    EXPECT_EQ(lines[i], name + noMemory) << "allocation " << n;
            }
            std::sort(written.begin(), written.end());
            EXPECT_EQ(entries, written) << "allocation " << n;
        }
    }
}

// Object streams that decode to more than a repair holds for a file of that size: the file is
// rebuilt with those that fit, and a note before its line (a member of its JSON object) says
// how many were left as they are. Eight of 4 MB, in a file of a few dozen KB: four fit.
TEST_F(CommandLine, ObjectStreamsBeyondTheBoundAreTold)
{
    std::ofstream(dir / "packed.pdf", std::ios::binary) << ManyObjectStreamsSource(8, 4000000);
    Result run = Repair("-q -o out packed.pdf", "2>/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "packed.pdf: 4 object streams left as they are: they decode to more than a repair holds for a "
                       "file of this size\npacked.pdf -> out/packed.pdf\n");
    Result json = Repair("-q --json --force -o out packed.pdf", "2>/dev/null");
    std::map<std::string, std::string> members = JsonMembers(Lines(json.out).at(0));
    EXPECT_EQ(members["status"], "written") << json.out;
    EXPECT_EQ(members["object_streams_left"], "4") << json.out;
}

// A file cut after its content streams, before its page dictionaries and font: the line and
// the JSON object tell the pages made of content and the fonts stood in for.
TEST_F(CommandLine, CutFileTellsPagesRebuiltFromContent)
{
    std::string cut = "%PDF-1.4\n";
    for (int number : {1, 2}) {
        const std::string text = "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(number) + ") Tj ET";
        cut += std::to_string(number) + " 0 obj\n<</Length " + std::to_string(text.size()) + ">>\nstream\n" + text
               + "\nendstream\nendobj\n";
    }
    std::ofstream(dir / "cut.pdf", std::ios::binary) << cut + "3 0 obj\n<</Type/Page/Par";
    Result run = Repair("--force cut.pdf", "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "cut.pdf -> repaired/cut.pdf (2 pages, 2 rebuilt from content, 0 streams mended, 1 font replaced)\n");
    run = Repair("--force --json cut.pdf", "2>/dev/null");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    std::map<std::string, std::string> members = JsonMembers(lines[0]);
    EXPECT_EQ(members["pages"], "2") << run.out;
    EXPECT_EQ(members["pages_from_content"], "2") << run.out;
    EXPECT_EQ(members["fonts_replaced"], "1") << run.out;
}

// Pages of the document's tree whose content streams were lost are kept: the line and the
// JSON object count them.
TEST_F(CommandLine, LineTellsPagesThatLostTheirContent)
{
    struct Case {
        int lost; // of pages 4 and 5, whose streams are 7 and 8
        const char* counts;
    };
    for (const Case& test : {Case{1, " (3 pages, 1 page lost its content, 0 streams mended)"},
                             Case{2, " (3 pages, 2 pages lost their content, 0 streams mended)"}}) {
        std::string source = "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                             "2 0 obj\n<</Type/Pages/Kids [3 0 R 4 0 R 5 0 R]/Count 3>>\nendobj\n";
        for (int page : {3, 4, 5})
            source += std::to_string(page) + " 0 obj\n<</Type/Page/Parent 2 0 R/Contents " + std::to_string(page + 3)
                      + " 0 R>>\nendobj\n";
        for (int stream = 6; stream <= 8 - test.lost; ++stream)
            source += std::to_string(stream) + " 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n";
        std::ofstream(dir / "lost.pdf", std::ios::binary) << source + "trailer\n<</Size 9/Root 1 0 R>>\n";
        Result run = Repair("--force lost.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, std::string("lost.pdf -> repaired/lost.pdf") + test.counts + "\n");
        run = Repair("--force --json lost.pdf", "2>/dev/null");
        EXPECT_EQ(JsonMembers(Lines(run.out).at(0))["pages_lost_content"], std::to_string(test.lost)) << run.out;
    }
}

// A damaged byte of a content stream's zlib data that was found again: the line and the JSON
// object count it; a file without one keeps its line as before (JsonLines).
TEST_F(CommandLine, LineTellsBytesFoundAgain)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "BT /F1 12 Tf 72 " + std::to_string(700 - 12 * i) + " Td (Line " + std::to_string(i) + ") Tj ET\n";
    std::string data = Deflate(text);
    data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0x5A);
    std::ofstream(dir / "flipped.pdf", std::ios::binary)
        << "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
           "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
           "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n"
           "4 0 obj\n<</Filter/FlateDecode/Length "
               + std::to_string(data.size()) + ">>\nstream\n" + data
               + "\nendstream\nendobj\ntrailer\n<</Size 5/Root 1 0 R>>\n";
    Result run = Repair("--force flipped.pdf", "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "flipped.pdf -> repaired/flipped.pdf (1 page, 1 stream mended, 1 byte found again)\n");
    run = Repair("--force --json flipped.pdf", "2>/dev/null");
    std::map<std::string, std::string> members = JsonMembers(Lines(run.out).at(0));
    EXPECT_EQ(members["streams_mended"], "1") << run.out;
    EXPECT_EQ(members["bytes_found_again"], "1") << run.out;
    EXPECT_NE(run.out.find("\"streams_mended\":1,\"bytes_found_again\":1,\"pages_from_content\""), std::string::npos);
}

// Two sources with one name would go to one output: the second is refused, also with --force
// and with several jobs, and the first's output is what the first source gives.
TEST_F(CommandLine, SameNameSourcesKeepTheFirst)
{
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::rename(dir / "sample.pdf", dir / "a/sample.pdf");
    std::ofstream(dir / "b/sample.pdf") << kOnePage;
    std::ofstream(dir / "page.pdf") << kOnePage;
    ASSERT_EQ(Repair("-q -o alone a/sample.pdf").status, 0);
    for (const char* jobs : {"-j 1", "-j 2"}) {
        fs::remove_all(dir / "out");
        Result run =
            Repair(std::string("-q --force ") + jobs + " -o out a/sample.pdf b/sample.pdf page.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, 1) << jobs;
        EXPECT_EQ(run.out, "a/sample.pdf -> out/sample.pdf\n"
                           "b/sample.pdf: not repaired: another source of this run has the same name\n"
                           "page.pdf -> out/page.pdf\n")
            << jobs;
        EXPECT_EQ(ReadBytes(dir / "out/sample.pdf"), ReadBytes(dir / "alone/sample.pdf")) << jobs;
    }
}

TEST_F(CommandLine, ClassicXrefOption)
{
    Result run = Repair("-q --classic-xref sample.pdf");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(ReadBytes(dir / "repaired/sample.pdf").find("/Size 10 \n/Root 1 0 R  "), std::string::npos);
}

TEST_F(CommandLine, UsageErrors)
{
    for (const char* arguments : {"", "--bogus sample.pdf", "--force --no-clobber sample.pdf", "-o", "-j 0 sample.pdf",
                                  "--jobs=x sample.pdf", "-j", "--password-file", "--password-file= sample.pdf"}) {
        Result run = Repair(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.out.find("Usage: dovrel-repair"), std::string::npos) << arguments;
    }
    EXPECT_EQ(Repair("--help").status, 0);
    EXPECT_EQ(Repair("--version").out, "dovrel-repair 1.0\n");
}

// The shipped sample is exactly what its generator writes.
TEST_F(CommandLine, SampleMatchesItsGenerator)
{
    std::string command = "bash '" DOVREL_SAMPLES_DIR "/make-damaged-sample.sh' '" + (dir / "made.pdf").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(dir / "made.pdf"), ReadBytes(kSample));
}

// An encrypted file whose objects lie in object streams: with a user password they stay
// closed, and a note line before the file's own line says so, with one job or several; with the
// empty user password they open and no note is printed.
TEST_F(CommandLine, UserPasswordNote)
{
    if (std::system("command -v qpdf >/dev/null") != 0)
        DOVREL_GTEST_SKIP_OR_FAIL("qpdf is needed");
    for (auto [user, name] : {std::pair{"user", "locked.pdf"}, std::pair{"", "open.pdf"}}) {
        std::string command = "cd '" + dir.string() + "' && qpdf --warning-exit-0 --object-streams=generate --encrypt '"
                              + user + "' owner 256 -- sample.pdf " + name + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
    }
    for (const char* jobs : {"-j 1", "-j 2"}) {
        fs::remove_all(dir / "out");
        Result run = Repair(std::string("-q ") + jobs + " -o out locked.pdf open.pdf", "2>/dev/null");
        EXPECT_EQ(run.out, "locked.pdf: encrypted with a user password; object streams left as they are\n"
                           "locked.pdf: not repaired: No page could be recovered from this file !!\n"
                           "open.pdf -> out/open.pdf\n")
            << jobs;
    }
}

// A password read from a file or from standard input opens files encrypted at revisions 3, 4
// and 6 (as their user or owner password), several in one run: their pages read as the sources
// do once decrypted. A wrong one is told on the file's line, and nothing is written.
TEST_F(CommandLine, PasswordFromAFileOrStandardInput)
{
    if (std::system("command -v qpdf >/dev/null && command -v pdftotext >/dev/null") != 0)
        DOVREL_GTEST_SKIP_OR_FAIL("qpdf and pdftotext are needed");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"r3.pdf", "128 --use-aes=n"}, {"r4.pdf", "128 --use-aes=y"}, {"r6.pdf", "256"}};
    // The page text of a file, decrypted by qpdf first.
    auto pageText = [this](const std::string& file) {
        std::string command = "cd '" + dir.string() + "' && qpdf --password='s3cret pass' --decrypt '" + file
                              + "' clear.pdf && pdftotext clear.pdf -";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << file;
        return text;
    };
    std::string arguments;
    for (const auto& [name, options] : files) {
        std::string command = "cd '" + dir.string()
                              + "' && qpdf --allow-weak-crypto --warning-exit-0 --object-streams=generate "
                                "--encrypt 's3cret pass' owner "
                              + options + " -- sample.pdf " + name + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        arguments += " " + name;
    }
    struct Case {
        const char* name;
        std::string fileText; // what the password file holds
        bool fromStandardInput;
        bool opens;
    };
    const Case cases[] = {
        {"user password", "s3cret pass\nsecond line\n", false, true},
        {"line ended by CR LF", "s3cret pass\r\n", false, true},
        {"owner password without a line end", "owner", false, true},
        {"standard input", "s3cret pass\n", true, true},
        {"wrong password", "s3cret\n", true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(dir / "out");
        std::ofstream(dir / "password", std::ios::binary) << test.fileText;
        standardInput = test.fromStandardInput ? (dir / "password").string() : "/dev/null";
        Result run = Repair(std::string("-q -j 3 -o out --password-file ") + (test.fromStandardInput ? "-" : "password")
                                + arguments,
                            "2>/dev/null");
        std::string expected;
        for (const auto& file : files)
            expected += test.opens
                            ? file.first + " -> out/" + file.first + "\n"
                            : file.first
                                  + ": the password given does not open it; its encrypted parts are "
                                    "left as they are\n"
                                  + file.first + ": not repaired: No page could be recovered from this file !!\n";
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.status, test.opens ? 0 : 1);
        if (!test.opens) {
            EXPECT_FALSE(fs::exists(dir / "out/r3.pdf"));
            continue;
        }
        for (const auto& file : files)
            EXPECT_EQ(pageText("out/" + file.first), pageText(file.first)) << file.first;
    }

    // A password file that cannot be read ends the run before any file.
    Result missing = Repair("--password-file missing r3.pdf");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "dovrel-repair: the password cannot be read from missing: No such file or directory\n");
}

// An encrypted file (AES-128, revision 4) whose pages lie in object streams, cut before its
// cross-reference stream: its key was made with the lost /ID, and the file's line says so. With
// its pages as plain objects, cut before its cross-reference table, the pages are found but not
// their content: not repaired either, no page counted, in the line and in JSON.
TEST_F(CommandLine, KeyLostWithTheTrailer)
{
    if (std::system("command -v qpdf >/dev/null") != 0)
        DOVREL_GTEST_SKIP_OR_FAIL("qpdf is needed");
    std::string command =
        "cd '" + dir.string()
        + "' && qpdf --warning-exit-0 --object-streams=generate --encrypt '' owner 128 --use-aes=y -- "
          "sample.pdf whole.pdf 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string whole = ReadBytes(dir / "whole.pdf");
    const size_t xref = whole.find("/Type /XRef");
    ASSERT_NE(xref, std::string::npos);
    std::ofstream(dir / "cut.pdf", std::ios::binary)
        << whole.substr(0, whole.rfind('\n', whole.rfind(" 0 obj", xref)) + 1);
    Result run = Repair("-q -o out cut.pdf");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "cut.pdf: not repaired: No page could be recovered from this file !!: encrypted, and the key is "
                       "lost with the trailer\n");

    command = "cd '" + dir.string()
              + "' && qpdf --warning-exit-0 --object-streams=disable --encrypt '' owner 128 --use-aes=y -- "
                "sample.pdf plain.pdf 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string plain = ReadBytes(dir / "plain.pdf");
    const size_t table = plain.rfind("\nxref\n");
    ASSERT_NE(table, std::string::npos);
    std::ofstream(dir / "blank.pdf", std::ios::binary) << plain.substr(0, table + 1);
    const std::string reason = "No page could be recovered from this file !!: encrypted, and the key to its content "
                               "was lost: its pages cannot be read";
    run = Repair("-q -o out blank.pdf");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "blank.pdf: not repaired: " + reason + "\n");
    EXPECT_FALSE(fs::exists(dir / "out/blank.pdf"));
    run = Repair("-q --json -o out blank.pdf");
    std::map<std::string, std::string> json = JsonMembers(Lines(run.out).at(0));
    EXPECT_EQ(json["status"], "failed") << run.out;
    EXPECT_EQ(json["reason"], reason) << run.out;
    EXPECT_EQ(json["pages"], "0") << run.out;
}

// What is not a regular file is refused with that reason, in one job and in several, in the
// line and in JSON; a folder keeps the system's reason. The reason is given once.
TEST_F(CommandLine, NotARegularFile)
{
    ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket.pdf").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/zero", dir / "zero.pdf");
    fs::create_directory(dir / "folder.pdf");
    const char* const notRegular = "Source file is not opened !!: not a regular file";
    struct Row {
        const char* source;
        const char* reason;
    };
    const Row rows[] = {{"pipe.pdf", notRegular},
                        {"socket.pdf", notRegular},
                        {"/dev/zero", notRegular},
                        {"/dev/urandom", notRegular},
                        {"/dev/null", notRegular},
                        {"zero.pdf", notRegular},
                        {"folder.pdf", "Source file is not opened !!: Is a directory"}};
    std::string files;
    for (const Row& row : rows)
        files += std::string(" ") + row.source;
    for (const char* jobs : {"-j 1", "-j 3"}) {
        fs::remove_all(dir / "out");
        Result run = Repair(std::string("-q ") + jobs + " -o out" + files + " sample.pdf");
        EXPECT_EQ(run.status, 1) << jobs;
        std::string expected;
        for (const Row& row : rows)
            expected += std::string(row.source) + ": not repaired: " + row.reason + "\n";
        EXPECT_EQ(run.out, expected + "sample.pdf -> out/sample.pdf\n") << jobs;

        Result json = Repair(std::string("-q --json ") + jobs + " -o json" + files, "2>/dev/null");
        std::vector<std::string> lines = Lines(json.out);
        ASSERT_EQ(lines.size(), std::size(rows)) << json.out;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::map<std::string, std::string> members = JsonMembers(lines[i]);
            EXPECT_EQ(members["status"], "failed") << lines[i];
            EXPECT_EQ(members["reason"], rows[i].reason) << lines[i];
        }
    }
    ::close(socketFd);
}

// A worker that dies without removing its temporary file (SIGKILL as from the OOM killer, an
// abort), killed right after it created that file: the run removes the file, the file's line
// says which signal ended the worker, and the other files are repaired.
TEST_F(CommandLine, WorkerEndedBySignal)
{
    Copies({"a.pdf", "b.pdf", "c.pdf"});
    for (int signal : {SIGKILL, SIGABRT}) {
        const std::string reason = "the repair ended on signal " + std::to_string(signal);
        shellSetup =
            "ulimit -c 0; export DOVREL_REPAIR_TEST_HOOK='temporary:b.pdf=signal:" + std::to_string(signal) + "'; ";
        for (const char* format : {"", "--json "}) {
            fs::remove_all(dir / "out");
            Result run = Repair(std::string("-q -j 2 ") + format + "-o out a.pdf b.pdf c.pdf", "2>/dev/null");
            EXPECT_EQ(run.status, 1) << signal;
            if (*format == '\0') {
                EXPECT_EQ(run.out, "a.pdf -> out/a.pdf\nb.pdf: not repaired: " + reason + "\nc.pdf -> out/c.pdf\n");
            } else {
                std::vector<std::string> lines = Lines(run.out);
                ASSERT_EQ(lines.size(), 3u) << run.out;
                std::map<std::string, std::string> members = JsonMembers(lines[1]);
                EXPECT_EQ(members["source"], "b.pdf") << lines[1];
                EXPECT_EQ(members["status"], "failed") << lines[1];
                EXPECT_EQ(members["reason"], reason) << lines[1];
            }
            EXPECT_EQ(Entries(dir / "out"), (std::vector<std::string>{"a.pdf", "c.pdf"})) << signal << format;
        }
    }
}

// The run killed at once (SIGKILL) while its workers are in the middle of their files, and
// killed by its first worker right after that worker's fork, before the worker tied its end to
// the run's: every worker ends, removing its temporary file, and no file appears later.
TEST_F(CommandLine, WorkersEndWithTheRun)
{
    Copies({"a.pdf", "b.pdf"});
    const fs::path fifo = dir / "held";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::string hook;
        size_t held; // workers that tell the test they hold their temporary file
    };
    for (const Row& row : {Row{"temporary:*=hold:" + fifo.string(), 2}, Row{"forked:1=signal-parent:9", 0}}) {
        fs::remove_all(dir / "out");
        Reaper reaper;
        // Read and write: never waits for a writer, and never sees an end while the test holds it.
        int heldFd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(heldFd, 0);
        pid_t run = StartProgram({"-q", "-j", "2", "-o", "out", "a.pdf", "b.pdf"}, row.hook);
        ASSERT_GT(run, 0);
        std::set<pid_t> held;
        std::string text;
        while (held.size() < row.held) {
            pollfd readable{heldFd, POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, 60000), 1) << "the workers never held their files";
            char buffer[64];
            ssize_t n = ::read(heldFd, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            text.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1))
                held.insert(std::stoi(text.substr(0, end)));
        }
        ::close(heldFd);
        if (row.held > 0) {
            EXPECT_EQ(Entries(dir / "out").size(), 2u) << "both temporary files are there";
            ASSERT_EQ(::kill(run, SIGKILL), 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << row.hook << ": status " << status;
        // The run's workers are this process's now: each ends, those that held a temporary
        // file by the end signal they got, removing it.
        std::map<pid_t, int> ended = reaper.WaitForAll();
        for (pid_t worker : held) {
            ASSERT_EQ(ended.count(worker), 1u) << row.hook;
            EXPECT_TRUE(WIFEXITED(ended[worker]) && WEXITSTATUS(ended[worker]) == 128 + SIGTERM)
                << row.hook << ": status " << ended[worker];
        }
        EXPECT_EQ(Entries(dir / "out"), std::vector<std::string>{}) << row.hook;
    }
}

// An end signal at each stage of starting a worker (before the run looks for one, after it
// looked, once the worker is started; for the first worker and for the second while the first
// runs) reaches every worker that was started: each removes its temporary file, none writes its
// file, no line is printed, no process outlives the run, and the run ends with 143. The
// workers hold their files until they get a signal.
TEST_F(CommandLine, EndSignalAtEachStageOfAStart)
{
    Copies({"a.pdf", "b.pdf"});
    for (const char* stage : {"check:1", "start:1", "started:1", "check:2", "start:2", "started:2"}) {
        fs::remove_all(dir / "out");
        Reaper reaper;
        shellSetup = std::string("export DOVREL_REPAIR_TEST_HOOK='") + stage + "=signal:15;temporary:*=hold'; ";
        Result run = Repair("-q -j 2 -o out a.pdf b.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, 128 + SIGTERM) << stage;
        EXPECT_EQ(run.out, "") << stage;
        EXPECT_EQ(reaper.WaitForAll().size(), 0u) << stage << ": processes outlived the run";
        EXPECT_EQ(Entries(dir / "out"), std::vector<std::string>{}) << stage;
    }
}

// An end signal right after a file's output took its final name: the file is finished, and
// gets its line. One job at a time then ends the run; a worker of several ends as its file did,
// and the run goes on.
TEST_F(CommandLine, EndSignalOnceTheOutputIsNamed)
{
    Copies({"a.pdf", "b.pdf"});
    struct Row {
        const char* jobs;
        int status;
        const char* out;
        std::vector<std::string> written;
    };
    for (const Row& row : {Row{"1", 128 + SIGTERM, "a.pdf -> out/a.pdf\n", {"a.pdf"}},
                           Row{"2", 0, "a.pdf -> out/a.pdf\nb.pdf -> out/b.pdf\n", {"a.pdf", "b.pdf"}}}) {
        fs::remove_all(dir / "out");
        shellSetup = "export DOVREL_REPAIR_TEST_HOOK='named:a.pdf=signal:15'; ";
        Result run = Repair(std::string("-q -j ") + row.jobs + " -o out a.pdf b.pdf", "2>/dev/null");
        EXPECT_EQ(run.status, row.status) << row.jobs;
        EXPECT_EQ(run.out, row.out) << row.jobs;
        EXPECT_EQ(Entries(dir / "out"), row.written) << row.jobs;
    }
}

// Whether the process is waiting in a write to its standard output.
bool WritingStandardOutput(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fd;
    return in >> number >> fd && number == std::to_string(SYS_write) && fd == "0x1";
}

// Whether a signal sent to the process is on its way to it: sent, and not held back.
bool SignalOnItsWay(pid_t pid, int signal)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    bool pending = false;
    bool blocked = false;
    for (std::string line; std::getline(in, line);) {
        for (auto [field, flag] : {std::pair{"ShdPnd:", &pending}, std::pair{"SigBlk:", &blocked}})
            if (line.rfind(field, 0) == 0)
                *flag = (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return pending && !blocked;
}

// An end signal while the run waits to write a line to standard output, a pipe that is full:
// every file finished gets its line, after the reader empties the pipe, in one job and in
// several.
TEST_F(CommandLine, EndSignalWhileStandardOutputIsFull)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back("f" + std::to_string(i) + ".pdf");
    Copies(names);
    for (const char* jobs : {"1", "3"}) {
        fs::remove_all(dir / "out");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        // Filled up to the last byte: the run's first line waits.
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        const std::string filler(4096, '#');
        size_t filled = 0;
        for (ssize_t n; (n = ::write(ends[1], filler.data(), filler.size())) > 0;)
            filled += static_cast<size_t>(n);
        for (ssize_t n; (n = ::write(ends[1], filler.data(), 1)) > 0;)
            filled += static_cast<size_t>(n);
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);

        std::vector<std::string> arguments = {"-q", "-j", jobs, "-o", "out"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        pid_t run = StartProgram(arguments, "", ends[1]);
        ASSERT_GT(run, 0);
        ::close(ends[1]);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!WritingStandardOutput(run) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(WritingStandardOutput(run)) << "the run never waited on its standard output";
        ASSERT_EQ(::kill(run, SIGTERM), 0);
        // The pipe is emptied only once the signal has cut the write short (unless the run
        // holds it back); emptied sooner, it could let the write end first.
        while (SignalOnItsWay(run, SIGTERM) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string out = ReadToEnd(ends[0]);
        ::close(ends[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << "status " << status;
        ASSERT_GE(out.size(), filled);
        std::vector<std::string> lines = Lines(out.substr(filled));
        std::vector<std::string> written = Entries(dir / "out");
        std::vector<std::string> expected;
        for (const std::string& name : names)
            if (std::find(written.begin(), written.end(), name) != written.end())
                expected.push_back(name + " -> out/" + name);
        EXPECT_FALSE(expected.empty()) << jobs;
        EXPECT_EQ(lines, expected) << jobs;
        EXPECT_EQ(written.size(), expected.size()) << "a temporary file was left: " << jobs;
    }
}

// The descriptors above the standard three that a program started by this process inherits.
int InheritedDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = ::fcntl(fd, F_GETFD);
        count += fd > STDERR_FILENO && flags != -1 && (flags & FD_CLOEXEC) == 0;
    }
    return count;
}

// More workers asked for than the open file limit leaves room for: the run starts no more than
// it can, and every file is repaired; where the limit leaves room for none, in the run itself.
TEST_F(CommandLine, FewFileDescriptors)
{
    struct Row {
        int limit;
        const char* jobs;
        int files;
    };
    for (const Row& row : {Row{16, "64", 40}, Row{7, "4", 5}}) {
        fs::remove_all(dir / "out");
        std::vector<std::string> names;
        std::string files;
        for (int i = 1; i <= row.files; ++i) {
            names.push_back("f" + std::to_string(i) + ".pdf");
            files += " " + names.back();
        }
        Copies(names);
        // Set by prlimit once the shell has opened what it redirects: below 10 descriptors, the
        // shell itself could not. Beyond the standard three, the program also holds what it
        // inherits from this test's runner.
        shellSetup = "prlimit --nofile=" + std::to_string(row.limit + InheritedDescriptors()) + " ";
        Result run = Repair(std::string("-q -j ") + row.jobs + " -o out" + files);
        EXPECT_EQ(run.status, 0) << row.limit << ": " << run.out;
        std::string expected;
        for (const std::string& name : names)
            expected += name + " -> out/" + name + "\n";
        EXPECT_EQ(run.out, expected) << row.limit;
    }
}

// A worker that cannot be started for want of file descriptors (the hook fails the start) is
// started again once another worker has ended; with no other worker running, its file and
// those after it are repaired in the run itself, which then asks no question either: an
// existing file is kept.
TEST_F(CommandLine, WorkerThatCouldNotStartIsStartedAgain)
{
    Copies({"a.pdf", "b.pdf", "c.pdf"});
    struct Row {
        const char* hook;
        int status;
        const char* out;
    };
    for (const Row& row : {Row{"start:2=error:24", 0, "a.pdf -> out/a.pdf\nb.pdf -> out/b.pdf\nc.pdf -> out/c.pdf\n"},
                           Row{"start:1=error:24", 1,
                               "a.pdf -> out/a.pdf\nb.pdf -> out/b.pdf\nc.pdf: not repaired: the existing file was "
                               "kept\n"}}) {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (row.status == 1)
            std::ofstream(dir / "out/c.pdf") << "kept";
        shellSetup = std::string("export DOVREL_REPAIR_TEST_HOOK='") + row.hook + "'; ";
        Result run = Repair("-q -j 2 -o out a.pdf b.pdf c.pdf");
        EXPECT_EQ(run.status, row.status) << row.hook;
        EXPECT_EQ(run.out, row.out) << row.hook;
    }
}

// The installed program has no test hook: asked to die once its output exists, it writes the
// file, and the variable's name is nowhere in it.
TEST_F(CommandLine, InstalledProgramHasNoTestHook)
{
    shellSetup = "export DOVREL_REPAIR_TEST_HOOK='temporary:*=signal:9'; ";
    Result run = Repair("-q -o out sample.pdf", "2>&1", DOVREL_INSTALLED_REPAIR_PROGRAM);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "sample.pdf -> out/sample.pdf\n");
    EXPECT_EQ(ReadBytes(DOVREL_INSTALLED_REPAIR_PROGRAM).find("DOVREL_REPAIR_TEST_HOOK"), std::string::npos);
    EXPECT_NE(ReadBytes(DOVREL_REPAIR_PROGRAM).find("DOVREL_REPAIR_TEST_HOOK"), std::string::npos);
}

// Temporary files that an earlier run cut short left behind are removed by the next run into
// that folder, which says how many; only regular files of the program's naming, owned by the
// user, older than the run and held by no repair.
TEST_F(CommandLine, StaleTemporaryFilesSwept)
{
    Copies({"b.pdf"});
    for (const char* jobs : {"-j 1", "-j 2"}) {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        std::vector<std::string> kept = {"notes.part",
                                         ".sample.pdf.AbC12.part",
                                         ".sample.pdf.AbC123.part.bak",
                                         ".sample.pdf.AbC-23.part",
                                         ".held.pdf.Held01.part",
                                         ".new.pdf.Fresh1.part"};
        for (const char* name : {".sample.pdf.AbC123.part", ".gone.pdf.x1Y2z3.part"})
            std::ofstream(dir / "out" / name) << "cut";
        for (const std::string& name : kept)
            std::ofstream(dir / "out" / name) << "other";
        fs::create_directory(dir / "out/.folder.pdf.Dir001.part");
        kept.push_back(".folder.pdf.Dir001.part");
        if (::geteuid() == 0) {
            std::ofstream(dir / "out/.theirs.pdf.Other1.part") << "another user's";
            ASSERT_EQ(::chown((dir / "out/.theirs.pdf.Other1.part").c_str(), 65534, 65534), 0);
            kept.push_back(".theirs.pdf.Other1.part");
        }
        for (const std::string& name : Entries(dir / "out"))
            fs::last_write_time(dir / "out" / name, hourAgo);
        // Written after the run began (an hour ahead), and held by a repair.
        fs::last_write_time(dir / "out/.new.pdf.Fresh1.part", hourAgo + std::chrono::hours(2));
        int heldFd = ::open((dir / "out/.held.pdf.Held01.part").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);

        Result run = Repair(std::string("-q ") + jobs + " -o out sample.pdf b.pdf");
        ::close(heldFd);
        EXPECT_EQ(run.status, 0) << jobs;
        EXPECT_EQ(run.out, "dovrel-repair: removed 2 temporary files left in out/ by an earlier run that was cut "
                           "short\nsample.pdf -> out/sample.pdf\nb.pdf -> out/b.pdf\n")
            << jobs;
        kept.push_back("b.pdf");
        kept.push_back("sample.pdf");
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Entries(dir / "out"), kept) << jobs;
        // Held no longer, the held one goes the next time.
        EXPECT_EQ(Repair("-q --force -o out sample.pdf").out,
                  "dovrel-repair: removed 1 temporary file left in out/ by an earlier run that was cut short\n"
                  "sample.pdf -> out/sample.pdf\n");
        EXPECT_FALSE(fs::exists(dir / "out/.held.pdf.Held01.part"));
    }
}
