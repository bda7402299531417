// The dialogs' call: the job as the process-wide values say, and what it leaves in them.
#include <filesystem>

#include "EngineTestSupport.h"
#include "dialogs/EngineGlobals.h"

namespace {

const std::string kSource = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";

// Installs the test's host, targets and a save into dir's "out/"; puts the values back after.
class GlobalsAdapter : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_pEngineHost = &host;
        g_pSaveDlg = &target;
        g_pAnalysisDlg = &analysis;
        g_bSaveMode = 1;
        g_strDestFolder = settings.strDestFolder;
        g_strOutputPath = "earlier";
        g_bRepairDone = 1;
        g_jobControl.Reset();
    }
    void TearDown() override
    {
        g_pEngineHost = nullptr;
        g_pSaveDlg = nullptr;
        g_pAnalysisDlg = nullptr;
        g_bSaveMode = 0;
        g_strDestFolder.clear();
        g_strOutputPath.clear();
        g_bRepairDone = 0;
        g_jobControl.Reset();
    }

    RecordingTarget analysis;
};

} // namespace

TEST_F(GlobalsAdapter, WrittenSetsTheOutputPathAndDone)
{
    EXPECT_EQ(g_repair.RepairFile(MakeSource(kSource)), 1);
    EXPECT_EQ(g_bRepairDone, 1);
    EXPECT_EQ(g_strOutputPath, settings.strDestFolder + "damaged.pdf");
    EXPECT_EQ(target.calls.front(), "step ( Step 1 / 2 )");
    EXPECT_TRUE(analysis.calls.empty());
}

TEST_F(GlobalsAdapter, AnalysisReportsToTheAnalysisTarget)
{
    g_bSaveMode = 0;
    EXPECT_EQ(g_repair.RepairFile(MakeSource(kSource)), 1);
    EXPECT_EQ(g_strOutputPath, host.tempFolder + "0-0-0-0-1-1900/damaged.pdf");
    EXPECT_EQ(analysis.calls.front(), "step  Step 1 / 2 ");
    EXPECT_TRUE(target.calls.empty());
}

// Without a host the question is answered No: the output path is known, nothing is done.
TEST_F(GlobalsAdapter, NoHostDeclinesTheOverwrite)
{
    g_pEngineHost = nullptr;
    WriteFileBytes(settings.strDestFolder + "damaged.pdf", "old");
    EXPECT_EQ(g_repair.RepairFile(MakeSource(kSource)), 0);
    EXPECT_EQ(g_bRepairDone, 0);
    EXPECT_EQ(g_strOutputPath, settings.strDestFolder + "damaged.pdf");
    EXPECT_EQ(ReadFileBytes(settings.strDestFolder + "damaged.pdf"), "old");
}

// A job that never chose an output leaves the last path as it was.
TEST_F(GlobalsAdapter, MissingSourceKeepsTheLastOutputPath)
{
    EXPECT_EQ(g_repair.RepairFile(dir.Path("nothing.pdf")), 0);
    EXPECT_EQ(g_bRepairDone, 0);
    EXPECT_EQ(g_strOutputPath, "earlier");
    EXPECT_EQ(host.messages, std::vector<std::string>{" Source file is not opened !! \nNo such file or directory\n\n"
                                                      + dir.Path("nothing.pdf")});
}

TEST_F(GlobalsAdapter, ObeysTheProcessJobControl)
{
    g_jobControl.RequestEnd();
    EXPECT_EQ(g_repair.RepairFile(MakeSource(kSource)), 0);
    EXPECT_EQ(g_bRepairDone, 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});
}
