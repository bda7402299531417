// The job around the stages: opening, output path, overwrite question, refusals, failures,
// progress reports and the reset between jobs.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "EngineTestSupport.h"
#include "core/JobClock.h"
#include "testsupport/PdfWriter.h"

namespace {

const std::string kSource = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";

using Outcome = RepairResult::Outcome;

class RepairJob : public EngineTest {
protected:
    Outcome RunOn(const std::string& path) { return RunJob(path).outcome; }
};

} // namespace

TEST_F(RepairJob, MissingSourceIsReported)
{
    EXPECT_EQ(RunOn(dir.Path("nothing.pdf")), Outcome::SourceUnreadable);
    EXPECT_EQ(host.messages, std::vector<std::string>{" Source file is not opened !! \nNo such file or directory"});
    EXPECT_EQ(lastJob.message, " Source file is not opened !! ");
    EXPECT_EQ(lastJob.outputPath, "");
    EXPECT_TRUE(std::filesystem::is_empty(settings.strDestFolder));
}

TEST_F(RepairJob, SourceLockedByAnotherProgramIsReported)
{
    std::string source = MakeSource(kSource);
    int other = ::open(source.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RunOn(source), Outcome::SourceUnreadable);
    ::close(other);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{" Source file is not opened !! \nResource temporarily unavailable"});
}

namespace {

// Throws once the copy (the job's second step) reports its first percent, as a progress target
// whose window is gone, or an allocation that fails, would.
template <typename Error> struct ThrowingTarget : ProgressTarget {
    explicit ThrowingTarget(Error thrown) : error(std::move(thrown)) {}
    void BeginStep(const std::string& label) override { copying = label.find('2') != std::string::npos; }
    void SetPercent(int) override
    {
        if (copying)
            throw error;
    }
    Error error;
    bool copying = false;
};

} // namespace

// Whatever leaves the job ends it with its reason: the temporary output is gone, the final name
// is free, and the same engine's next job is whole.
TEST_F(RepairJob, AnyErrorEndsTheJobWithItsReason)
{
    ThrowingTarget<std::bad_alloc> noMemory{std::bad_alloc()};
    ThrowingTarget<std::runtime_error> windowGone{std::runtime_error("the window is gone")};
    ThrowingTarget<int> notAnException{7};
    // What a thread that cannot be started throws: what failed, and the system's error, which
    // the job gives once, as its reason.
    ThrowingTarget<std::system_error> noThread{
        std::system_error(EAGAIN, std::generic_category(), "a thread could not be started")};
    struct Case {
        ProgressTarget* thrower;
        std::string message;
        std::string reason;
    };
    const Case cases[] = {
        {&noMemory, " The file could not be repaired: not enough memory !! ", ""},
        {&windowGone, " The file could not be repaired: the window is gone !! ", ""},
        {&notAnException, " The file could not be repaired: an unknown error !! ", ""},
        {&noThread, " The file could not be repaired: a thread could not be started !! ", std::strerror(EAGAIN)},
    };
    const std::string source = MakeSource(kSource);
    for (const auto& [thrower, message, reason] : cases) {
        host.messages.clear();
        progress = thrower;
        EXPECT_EQ(RunOn(source), Outcome::Failed) << message;
        EXPECT_EQ(lastJob.message, message);
        EXPECT_EQ(jobEngine.SystemReason(), reason) << message;
        EXPECT_EQ(host.messages, std::vector<std::string>{reason.empty() ? message : message + "\n" + reason});
        EXPECT_TRUE(OutputFolderEntries().empty());
        progress = &target;
        EXPECT_EQ(RunOn(source), Outcome::Written) << message;
        std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
    }
}

namespace {

// Puts a file of another program's under the output's name while the job copies.
struct NameTakerTarget : ProgressTarget {
    void BeginStep(const std::string& label) override
    {
        if (label.find('2') != std::string::npos)
            WriteFileBytes(path, "another program's file");
    }
    void SetPercent(int) override {}
    std::string path;
};

} // namespace

// The name was free when the job began and is taken when the output is whole: the file there is
// replaced only when the overwrite question is answered Yes (--force), else kept whole (No,
// --no-clobber), never replaced unasked.
TEST_F(RepairJob, NameTakenDuringTheJobIsAskedFor)
{
    NameTakerTarget taker;
    taker.path = settings.strDestFolder + "damaged.pdf";
    progress = &taker;
    const std::string source = MakeSource(kSource);
    for (bool yes : {false, true}) {
        std::filesystem::remove(taker.path);
        host.questions.clear();
        host.answerYes = yes;
        EXPECT_EQ(RunOn(source), yes ? Outcome::Written : Outcome::Declined);
        EXPECT_EQ(host.questions, std::vector<std::string>{"File already exist. Do you want to overwrite?"});
        EXPECT_EQ(ReadFileBytes(taker.path) == "another program's file", !yes);
        EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
    }
}

TEST_F(RepairJob, SuccessGivesTheOutputPath)
{
    EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::Written);
    EXPECT_EQ(lastJob.outputPath, settings.strDestFolder + "damaged.pdf");
    EXPECT_EQ(lastJob.message, "");
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(RepairJob, OverwriteAnsweredNoLeavesExistingFile)
{
    std::string source = MakeSource(kSource);
    WriteFileBytes(settings.strDestFolder + "damaged.pdf", "old");
    EXPECT_EQ(RunOn(source), Outcome::Declined);
    EXPECT_EQ(host.questions, std::vector<std::string>{"File already exist. Do you want to overwrite?"});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(lastJob.message, "");
    EXPECT_EQ(ReadFileBytes(settings.strDestFolder + "damaged.pdf"), "old");
    EXPECT_EQ(lastJob.outputPath, settings.strDestFolder + "damaged.pdf");
}

// Yes replaces the file in one step once the new one is whole: a reader that has the old file
// open keeps reading all of it, and the new file gets the mode of a new file.
TEST_F(RepairJob, OverwriteAnsweredYesReplacesReadOnlyFile)
{
    std::string source = MakeSource(kSource);
    std::string output = settings.strDestFolder + "damaged.pdf";
    WriteFileBytes(output, "old");
    ::chmod(output.c_str(), 0444);
    int reader = ::open(output.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    host.answerYes = true;
    EXPECT_EQ(RunOn(source), Outcome::Written);
    char old[8] = {};
    EXPECT_EQ(::pread(reader, old, sizeof old, 0), 3);
    ::close(reader);
    EXPECT_STREQ(old, "old");
    EXPECT_EQ(ReadFileBytes(output).substr(0, 9), "%PDF-1.4\r");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

// An open file can be deleted: an output that is the source itself, by its
// own name or another link, is refused before any question and the source stays as it was.
TEST_F(RepairJob, OutputThatIsTheSourceIsRefused)
{
    std::string source = MakeSource(kSource);
    std::string linkFolder = dir.Path("links/");
    ASSERT_EQ(::link(source.c_str(), (linkFolder + "damaged.pdf").c_str()), 0);
    for (const std::string& folder : {dir.Path("src/"), linkFolder}) {
        host.messages.clear();
        host.answerYes = true;
        settings.strDestFolder = folder;
        EXPECT_EQ(RunOn(source), Outcome::DestinationFailed) << folder;
        EXPECT_EQ(host.messages, std::vector<std::string>{" Destination file is not opened !! \n" + folder
                                                          + "damaged.pdf: it would be the source file itself"});
        EXPECT_EQ(jobEngine.SystemReason(), "it would be the source file itself");
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(ReadFileBytes(source), kSource);
    }
}

TEST_F(RepairJob, OutputThatCannotBeCreatedIsReported)
{
    settings.strDestFolder = dir.Path("missing-folder/nested/");
    EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::DestinationFailed);
    EXPECT_EQ(host.messages, std::vector<std::string>{" Destination file is not opened !! \n" + settings.strDestFolder
                                                      + "damaged.pdf: No such file or directory"});
    EXPECT_EQ(lastJob.message, " Destination file is not opened !! ");
}

// A planted symbolic link is not followed: the file it names stays untouched.
TEST_F(RepairJob, SymbolicLinkAtOutputIsNotFollowed)
{
    std::string victim = dir.Path("victim.txt");
    WriteFileBytes(victim, "keep");
    std::string source = MakeSource(kSource);
    // Answer No: the link stays, and then Yes would delete only the link itself.
    ASSERT_EQ(::symlink(victim.c_str(), (settings.strDestFolder + "damaged.pdf").c_str()), 0);
    EXPECT_EQ(RunOn(source), Outcome::Declined);
    EXPECT_EQ(host.questions.size(), 1u);
    host.answerYes = true;
    EXPECT_EQ(RunOn(source), Outcome::Written);
    EXPECT_EQ(ReadFileBytes(victim), "keep");
}

TEST_F(RepairJob, PathWithoutSeparatorIsTheFileName)
{
    MakeSource(kSource, "plain.pdf");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path("src/"));
    Outcome result = RunOn("plain.pdf");
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, Outcome::Written);
    EXPECT_EQ(lastJob.outputPath, settings.strDestFolder + "plain.pdf");
}

TEST_F(RepairJob, AnalysisModeWritesIntoTimeNamedWorkspace)
{
    settings.bSaveMode = false;
    host.localTime.tm_hour = 9;
    host.localTime.tm_min = 5;
    host.localTime.tm_sec = 7;
    host.localTime.tm_mday = 3;
    host.localTime.tm_mon = 2;
    host.localTime.tm_year = 112;
    EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::Written);
    EXPECT_EQ(lastJob.outputPath, dir.Path("tmp/") + "9-5-7-3-3-2012/damaged.pdf");
    EXPECT_TRUE(std::filesystem::exists(lastJob.outputPath));
    EXPECT_EQ(target.calls.front(), "step  Step 1 / 2 ");
}

TEST_F(RepairJob, TemporaryFolderUnavailable)
{
    settings.bSaveMode = false;
    std::string tooLong = "/" + std::string(258, 'd') + "/";
    for (const std::string& folder : {std::string(), tooLong}) {
        host.messages.clear();
        host.tempFolder = folder;
        EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::DestinationFailed);
        EXPECT_EQ(host.messages, std::vector<std::string>{"Operation failed"});
        EXPECT_EQ(lastJob.outputPath, "");
    }
}

// Something not ours under the workspace name (a link, a file) never receives the output, nor
// stops the job: the output goes into a folder of that name with a unique suffix, ours alone.
TEST_F(RepairJob, WorkspaceNameTakenGetsAUniqueSuffix)
{
    settings.bSaveMode = false;
    const std::string elsewhere = dir.Path("elsewhere/");
    const std::string workspaceName = dir.Path("tmp/") + "0-0-0-0-1-1900";
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        std::filesystem::remove(workspaceName);
        if (link)
            ASSERT_EQ(::symlink(elsewhere.c_str(), workspaceName.c_str()), 0);
        else
            WriteFileBytes(workspaceName, "taken");
        host.messages.clear();
        EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::Written);
        EXPECT_TRUE(host.messages.empty());
        const std::filesystem::path output = lastJob.outputPath;
        const std::string folder = output.parent_path().string();
        EXPECT_EQ(folder.substr(0, workspaceName.size() + 1), workspaceName + "-");
        EXPECT_EQ(folder.size(), workspaceName.size() + 7);
        EXPECT_EQ(output.filename(), "damaged.pdf");
        EXPECT_TRUE(std::filesystem::exists(output));
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    }
}

// A folder of ours under the name is used as it is: two jobs in one second share it.
TEST_F(RepairJob, OwnWorkspaceFolderIsShared)
{
    settings.bSaveMode = false;
    const std::string workspaceName = dir.Path("tmp/") + "0-0-0-0-1-1900";
    ASSERT_EQ(::mkdir(workspaceName.c_str(), 0700), 0);
    EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::Written);
    EXPECT_EQ(lastJob.outputPath, workspaceName + "/damaged.pdf");
}

// Percent values: the scan reports after every 512 bytes (520 and 1032 of 1500 bytes, then
// the end, above 96 shown as 100); the copy reports the output length against the source
// length, above 90 shown as 100, and 100 once every object is copied. Unchanged values are
// not sent again.
TEST_F(RepairJob, ProgressReports)
{
    struct Row {
        size_t fill;
        std::vector<std::string> copyPercents;
    };
    for (const Row& row : {Row{965, {"percent 67", "percent 100"}}, Row{1351, {"percent 100"}}}) {
        target.calls.clear();
        EXPECT_EQ(Repair(OneObjectSource(row.fill)).result, 1);
        std::vector<std::string> expected = {"step ( Step 1 / 2 )", "percent 34", "percent 68", "percent 100",
                                             "step ( Step 2 / 2 )"};
        expected.insert(expected.end(), row.copyPercents.begin(), row.copyPercents.end());
        EXPECT_EQ(target.calls, expected) << row.fill;
    }
}

// A large object moves the bar while it is checked and copied, never back: the copy's percent
// values rise through the object instead of jumping from 0 to the full bar at its end.
TEST_F(RepairJob, ProgressFollowsTheBytesOfALargeObject)
{
    std::string data;
    for (int line = 0; data.size() < (size_t{2} << 20); ++line)
        data += "q 1 0 0 1 " + std::to_string(line) + " 0 cm Q\n";
    const std::string flate = Deflate(data, 0);
    const std::string source = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n2 0 obj\n<</Length "
                               + std::to_string(flate.size()) + "/Filter/FlateDecode>>\nstream\n" + flate
                               + "\nendstream\nendobj\n";
    ASSERT_EQ(Repair(source).result, 1);
    const auto step2 = std::find(target.calls.begin(), target.calls.end(), "step ( Step 2 / 2 )");
    ASSERT_NE(step2, target.calls.end());
    std::vector<int> percents;
    for (auto call = step2 + 1; call != target.calls.end(); ++call)
        percents.push_back(std::stoi(call->substr(std::string("percent ").size())));
    ASSERT_GT(percents.size(), 10u);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_LE(percents[percents.size() - 2], 90);
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<int>()), percents.end())
        << ::testing::PrintToString(percents);
}

// Percent values go out at most once every 33 ms of the job's clock; steps and the full bar
// always do.
TEST_F(RepairJob, ProgressKeepsToTheClock)
{
    struct Row {
        int64_t msPerReading;
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows = {
        Row{0, {"step ( Step 1 / 2 )", "percent 100", "step ( Step 2 / 2 )", "percent 100"}},
        Row{20, {"step ( Step 1 / 2 )", "percent 68", "percent 100", "step ( Step 2 / 2 )", "percent 100"}},
    };
    for (const Row& row : rows) {
        SetJobClock([now = int64_t{0}, step = row.msPerReading]() mutable { return now += step; });
        target.calls.clear();
        EXPECT_EQ(Repair(OneObjectSource(965)).result, 1);
        EXPECT_EQ(target.calls, row.calls) << row.msPerReading;
    }
}

TEST_F(RepairJob, NoProgressTargetIsFine)
{
    progress = nullptr;
    EXPECT_EQ(RunOn(MakeSource(kSource)), Outcome::Written);
}

// Nothing of one job reaches the next: the second output has no /Encrypt or /ID.
TEST_F(RepairJob, JobStateIsClearedBetweenJobs)
{
    std::string first =
        MakeSource(kSource + "trailer\n<</Size 2/Root 1 0 R/Encrypt 5 0 R/ID[<AA><BB>]>>\n", "first.pdf");
    std::string second = MakeSource(kSource, "second.pdf");
    ASSERT_EQ(RunOn(first), Outcome::Written);
    ASSERT_NE(ReadFileBytes(lastJob.outputPath).find("/Encrypt 5 0 R"), std::string::npos);
    ASSERT_EQ(RunOn(second), Outcome::Written);
    std::string output = ReadFileBytes(lastJob.outputPath);
    EXPECT_EQ(output.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(output.find("/ID"), std::string::npos);
}

// A write that fails in the middle (here: over the file size limit) ends the job with a
// message; nothing is left of the new output, and the file that was there, although Yes was
// answered, keeps its bytes.
TEST_F(RepairJob, WriteFailureIsReported)
{
    const std::string source = MakeSource(kSource);
    const std::string output = settings.strDestFolder + "damaged.pdf";
    WriteFileBytes(output, "old");
    host.answerYes = true;
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 20;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Outcome result = RunOn(source);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, Outcome::DestinationFailed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{" Destination file is not written !! \n" + output + ": File too large"});
    EXPECT_EQ(lastJob.message, " Destination file is not written !! ");
    EXPECT_EQ(ReadFileBytes(output), "old");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
}

// A source with no page is no repair: the job fails and writes nothing, in both layouts.
TEST_F(RepairJob, NoPageFails)
{
    for (bool classic : {false, true}) {
        host.messages.clear();
        jobEngine.SetClassicXref(classic);
        RunOn(MakeSource("%PDF-1.4\n1 0 obj\n<</Type/Catalog>>\nendobj\n"));
        ExpectNoPageFailure(RepairRun{lastJob.Written() ? 1 : 0, ""}, classic ? "classic" : "numbered");
        EXPECT_EQ(lastJob.message, kNoPageMessage);
        EXPECT_EQ(lastJob.outputPath, settings.strDestFolder + "damaged.pdf");
    }
}
