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
        g_pSaveDlg = &acting;
    }

    void StartJob(const std::string& source)
    {
        std::string path = MakeSource(source);
        worker = std::thread([this, path] { result = g_repair.RepairFile(path); });
    }
    int FinishJob()
    {
        worker.join();
        return result;
    }
    // Waits until the job sits at a check point; gives up (and fails) after a generous while.
    bool JobWaits()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!g_jobControl.JobIsWaiting()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    ActingTarget acting;
    std::thread worker;
    int result = -1;
};

} // namespace

TEST_F(JobControlTest, HoldStopsTheJobUntilLifted)
{
    RepairRun reference = Repair(OneObjectSource(965));
    acting.calls.clear();
    acting.onCall = [](const std::string& call) {
        if (call == "percent 34")
            g_jobControl.RequestHold();
    };
    std::filesystem::remove(g_strOutputPath);
    StartJob(OneObjectSource(965));
    ASSERT_TRUE(JobWaits());
    // Held at the check point right after the first report: nothing further happens.
    EXPECT_EQ(acting.calls, (std::vector<std::string>{"step ( Step 1 / 2 )", "percent 34"}));
    g_jobControl.LiftHold();
    EXPECT_EQ(FinishJob(), 1);
    EXPECT_EQ(acting.calls.size(), 7u);
    EXPECT_EQ(ReadFileBytes(g_strOutputPath), reference.output);
}

TEST_F(JobControlTest, EndDuringScanLeavesNothing)
{
    acting.onCall = [](const std::string& call) {
        if (call == "percent 34")
            g_jobControl.RequestEnd();
    };
    StartJob(OneObjectSource(965));
    EXPECT_EQ(FinishJob(), 0);
    EXPECT_EQ(g_bRepairDone, 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(acting.calls.back(), "percent 34");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});
}

// Ended in the copy after Yes to the overwrite question: the file that was there stays whole.
TEST_F(JobControlTest, EndDuringCopyKeepsTheExistingFile)
{
    WriteFileBytes(g_strDestFolder + "damaged.pdf", "old");
    host.answerYes = true;
    acting.onCall = [](const std::string& call) {
        if (call == "step ( Step 2 / 2 )")
            g_jobControl.RequestEnd();
    };
    StartJob("%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n2 0 obj\n<</B 2>>\nendobj\n");
    EXPECT_EQ(FinishJob(), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(g_strDestFolder + "damaged.pdf"), "old");
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
}

TEST_F(JobControlTest, EndWhileHeld)
{
    acting.onCall = [](const std::string& call) {
        if (call == "percent 34")
            g_jobControl.RequestHold();
    };
    StartJob(OneObjectSource(965));
    ASSERT_TRUE(JobWaits());
    g_jobControl.RequestEnd();
    EXPECT_EQ(FinishJob(), 0);
    EXPECT_EQ(g_bRepairDone, 0);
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
