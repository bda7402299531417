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

    // Runs the program in the test folder with standard input that is not a terminal.
    Result Repair(const std::string& arguments)
    {
        std::string command = "cd '" + dir.string() + "' && '" DOVREL_REPAIR_PROGRAM "' " + arguments + " </dev/null 2>&1";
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

TEST_F(CommandLine, SomeFilesFail)
{
    Result run = Repair("-q -o out missing.pdf sample.pdf");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("dovrel-repair: Source file is not opened !! \n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("missing.pdf: not repaired: Source file is not opened !!\n"), std::string::npos) << run.out;
    // --quiet leaves out the progress and the counts.
    EXPECT_NE(run.out.find("\nsample.pdf -> out/sample.pdf\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Step"), std::string::npos) << run.out;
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
            EXPECT_NE(run.out.find(std::string(file) + ": not repaired: No page could be recovered from this file !!\n"),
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
// file under the final name nor the temporary file is left. The source is a page followed by
// half a gigabyte of zeros (a sparse file), which keeps the scan busy.
TEST_F(CommandLine, InterruptLeavesNoCutFile)
{
    {
        std::ofstream(dir / "long.pdf") << "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";
    }
    fs::resize_file(dir / "long.pdf", std::uintmax_t{512} << 20);
    fs::create_directory(dir / "out");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (::chdir(dir.c_str()) == 0)
            ::execl(DOVREL_REPAIR_PROGRAM, "dovrel-repair", "-o", "out", "long.pdf", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The job is under way once its temporary file exists.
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
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(CommandLine, ClassicXrefOption)
{
    Result run = Repair("-q --classic-xref sample.pdf");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(ReadBytes(dir / "repaired/sample.pdf").find("/Size 10 \n/Root 1 0 R  "), std::string::npos);
}

TEST_F(CommandLine, UsageErrors)
{
    for (const char* arguments : {"", "--bogus sample.pdf", "--force --no-clobber sample.pdf", "-o"}) {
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
