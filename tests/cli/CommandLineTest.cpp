// dovrel-repair run as a user runs it: folders, the overwrite choices, exit codes, and the
// sample damaged file that the run script repairs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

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
    if (std::system("command -v qpdf >/dev/null") == 0) {
        EXPECT_EQ(std::system(("qpdf --check '" + (dir / "repaired/sample.pdf").string() + "' >/dev/null").c_str()), 0);
    }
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
    EXPECT_NE(run.out.find("missing.pdf: not repaired\n"), std::string::npos) << run.out;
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
