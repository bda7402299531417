// dovrel-repair run as a user runs it: folders, the overwrite choices, exit codes, and the
// sample damaged file that the run script repairs.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/RequiredTools.h"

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
    Result Repair(const std::string& arguments, const char* errors = "2>&1")
    {
        std::string command = "cd '" + dir.string() + "' && " + shellSetup + "'" DOVREL_REPAIR_PROGRAM "' "
                              + arguments + " </dev/null " + errors;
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

    fs::path dir;
    // Shell commands run before the program, in the same shell.
    std::string shellSetup;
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

// A failure line gives the designed message, then the system's error text.
TEST_F(CommandLine, SomeFilesFail)
{
    fs::create_directory(dir / "folder.pdf");
    Result run = Repair("-q -o out missing.pdf folder.pdf sample.pdf");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("dovrel-repair: Source file is not opened !! \n"), std::string::npos) << run.out;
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
    EXPECT_NE(run.out.find(" Destination file is not opened !! "), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(dir / "sample.pdf"), before);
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
    using Arguments = std::vector<const char*>;
    for (const Arguments& row :
         {Arguments{"-o", "out", "long1.pdf"}, Arguments{"-j", "2", "-o", "out", "long1.pdf", "long2.pdf"}}) {
        fs::create_directory(dir / "out");
        Arguments argv = {"dovrel-repair"};
        argv.insert(argv.end(), row.begin(), row.end());
        argv.push_back(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (::chdir(dir.c_str()) == 0)
                ::execv(DOVREL_REPAIR_PROGRAM, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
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
            ASSERT_EQ(members.size(), 8u) << lines[i];
            EXPECT_EQ(members["source"], rows[i].source) << lines[i];
            EXPECT_EQ(members["output"], rows[i].output) << lines[i];
            EXPECT_EQ(members["status"], rows[i].status) << lines[i];
            EXPECT_EQ(members["reason"], rows[i].reason) << lines[i];
            EXPECT_EQ(members["pages"], rows[i].pages) << lines[i];
            EXPECT_EQ(members["objects"], rows[i].objects) << lines[i];
            EXPECT_EQ(members["streams_mended"], "0") << lines[i];
            EXPECT_NE(members["seconds"].find('.'), std::string::npos) << lines[i];
        }
        EXPECT_NE(run.out.find("{\"source\":\"o\\\"d\\\\d\\td\\udcff.pdf\","), std::string::npos) << run.out;
        EXPECT_EQ(ReadBytes(dir / "out/kept.pdf"), "old");
        EXPECT_FALSE(ReadBytes(dir / "out" / odd).empty());
    }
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
                                  "--jobs=x sample.pdf", "-j"}) {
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
