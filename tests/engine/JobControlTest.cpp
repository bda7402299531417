// Hold and end requests reach a job running on another thread only at its check points:
// after each 512 bytes of the scan and after each copied object.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "EngineTestSupport.h"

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
    EXPECT_EQ(acting.calls.size(), 6u);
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
