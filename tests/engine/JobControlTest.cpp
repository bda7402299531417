// Hold and end requests reach a job running on another thread only at its check points:
// after each 512 bytes of the scan, after each copied object and after each item of the
// stages that follow the copy.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "TestPdf.h"

namespace {

// Calls `onCall` (on the job's thread) at every progress call, like a dialog whose buttons
// are pressed while the job runs.
struct ActingTarget : RecordingTarget {
    void BeginStep(const std::string& label) override
    {
        RecordingTarget::BeginStep(label);
        onCall(calls.back());
    }
    void SetPercent(int n) override
    {
        RecordingTarget::SetPercent(n);
        onCall(calls.back());
    }
    std::function<void(const std::string&)> onCall = [](const std::string&) {};
};

// Many pages in one /Kids array, then a long comment outside any object: the copy's output
// stays far below nine tenths of the source, so the bar of Step 2 reaches 100 only once every
// object is copied, as the page tree is about to be written.
std::string ManyPagesSource(int pages)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    std::string kids;
    for (int n = 0; n < pages; ++n)
        kids += std::to_string(3 + n) + " 0 R ";
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + ">>");
    for (int n = 0; n < pages; ++n)
        pdf.Object(3 + n, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]>>");
    return pdf.Bytes() + "%" + std::string(size_t{4} << 20, ' ') + "\n";
}

class JobControlTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        progress = &acting;
    }

    void StartJob(const std::string& source)
    {
        std::string path = MakeSource(source);
        worker = std::thread([this, path] { result = RunJob(path).outcome; });
    }
    RepairResult::Outcome FinishJob()
    {
        worker.join();
        return result;
    }
    // Waits until the job sits at a check point; gives up (and fails) after a generous while.
    bool JobWaits()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!control.JobIsWaiting()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    ActingTarget acting;
    std::thread worker;
    RepairResult::Outcome result = RepairResult::Outcome::SourceUnreadable;
};

} // namespace

TEST_F(JobControlTest, HoldStopsTheJobUntilLifted)
{
    RepairRun reference = Repair(OneObjectSource(965));
    acting.calls.clear();
    acting.onCall = [this](const std::string& call) {
        if (call == "percent 34")
            control.RequestHold();
    };
    std::filesystem::remove(lastJob.outputPath);
    StartJob(OneObjectSource(965));
    ASSERT_TRUE(JobWaits());
    // Held at the check point right after the first report: nothing further happens.
    EXPECT_EQ(acting.calls, (std::vector<std::string>{"step ( Step 1 / 2 )", "percent 34"}));
    control.LiftHold();
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Written);
    EXPECT_EQ(acting.calls.size(), 7u);
    EXPECT_EQ(ReadFileBytes(lastJob.outputPath), reference.output);
}

TEST_F(JobControlTest, EndDuringScanLeavesNothing)
{
    acting.onCall = [this](const std::string& call) {
        if (call == "percent 34")
            control.RequestEnd();
    };
    StartJob(OneObjectSource(965));
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(acting.calls.back(), "percent 34");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});
}

// Ended while a copy is made for the preview: its workspace folder goes with it, unless the
// folder already holds an earlier copy of the same second.
TEST_F(JobControlTest, EndInAnalysisLeavesNoEmptyWorkspaceFolder)
{
    settings.bSaveMode = false;
    const std::string folder = dir.Path("tmp/") + "0-0-0-0-1-1900";
    acting.onCall = [this](const std::string& call) {
        if (call.find("Step 2 / 2") != std::string::npos)
            control.RequestEnd();
    };
    for (bool earlierCopy : {false, true}) {
        SCOPED_TRACE(earlierCopy ? "an earlier copy in it" : "a folder of its own");
        control.Reset();
        if (earlierCopy) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            WriteFileBytes(folder + "/earlier.pdf", "earlier");
        }
        StartJob(ManyPagesSource(2000));
        EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
        EXPECT_EQ(std::filesystem::exists(folder), earlierCopy);
    }
    EXPECT_EQ(ReadFileBytes(folder + "/earlier.pdf"), "earlier");
}

// Ended in the copy after Yes to the overwrite question: the file that was there stays whole.
TEST_F(JobControlTest, EndDuringCopyKeepsTheExistingFile)
{
    WriteFileBytes(settings.strDestFolder + "damaged.pdf", "old");
    host.answerYes = true;
    acting.onCall = [this](const std::string& call) {
        if (call == "step ( Step 2 / 2 )")
            control.RequestEnd();
    };
    StartJob("%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n2 0 obj\n<</B 2>>\nendobj\n");
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(settings.strDestFolder + "damaged.pdf"), "old");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
}

// An end asked for while the objects are copied (and the page order is worked out beside
// them) leaves the engine ready: the next job runs whole.
TEST_F(JobControlTest, NextJobRunsAfterAnEndDuringCopy)
{
    // The test clock lets every value reach the target: the first one of the copy asks for the end.
    bool copying = false;
    acting.onCall = [this, &copying](const std::string& call) {
        if (call == "step ( Step 2 / 2 )")
            copying = true;
        else if (copying && call.rfind("percent", 0) == 0)
            control.RequestEnd();
    };
    const std::string source = ManyPagesSource(2000);
    StartJob(source);
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});

    control.Reset();
    acting.onCall = [](const std::string&) {};
    StartJob(source);
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Written);
}

TEST_F(JobControlTest, EndWhileHeld)
{
    acting.onCall = [this](const std::string& call) {
        if (call == "percent 34")
            control.RequestHold();
    };
    StartJob(OneObjectSource(965));
    ASSERT_TRUE(JobWaits());
    control.RequestEnd();
    EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
}

// A hold asked for as the page tree of a large file is about to be written holds the job there,
// before it finishes; an end asked for there ends it with nothing under the final name.
TEST_F(JobControlTest, HoldAndEndDuringPageTreeWriting)
{
    const std::string source = ManyPagesSource(50000);
    const RepairRun reference = Repair(source);
    ASSERT_EQ(reference.result, 1);
    const std::string output = lastJob.outputPath;
    for (bool end : {false, true}) {
        std::filesystem::remove(output);
        acting.calls.clear();
        bool copying = false;
        acting.onCall = [this, &copying](const std::string& call) {
            if (call == "step ( Step 2 / 2 )")
                copying = true;
            else if (copying && call == "percent 100")
                control.RequestHold();
        };
        StartJob(source);
        ASSERT_TRUE(JobWaits()) << end;
        EXPECT_EQ(acting.calls.back(), "percent 100");
        EXPECT_FALSE(std::filesystem::exists(output));
        if (end) {
            control.RequestEnd();
            EXPECT_EQ(FinishJob(), RepairResult::Outcome::Stopped);
            EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});
        } else {
            control.LiftHold();
            EXPECT_EQ(FinishJob(), RepairResult::Outcome::Written);
            EXPECT_TRUE(ReadFileBytes(output) == reference.output);
        }
        control.Reset();
    }
}

TEST(JobControl, ResetClearsRequests)
{
    JobControl control;
    control.RequestEnd();
    EXPECT_TRUE(control.CheckPoint());
    control.Reset();
    EXPECT_FALSE(control.CheckPoint());
    control.RequestHold();
    control.LiftHold();
    EXPECT_FALSE(control.CheckPoint());
    EXPECT_FALSE(control.JobIsWaiting());
}
