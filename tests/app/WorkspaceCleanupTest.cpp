/*
 * Runs CleanupWorkspace() and StartSweepel() on real files in a scratch folder, with pauses and
 * program starts replaced by recorders. A test fills the process-wide list of work files, oldest
 * first, runs one form of the cleanup, and then checks the disk, the globals and what was
 * recorded. The globals outlive a test, so the environment member, built anew with each fixture,
 * resets them before the test body runs.
 */
#include "app/WorkspaceCleanup.h"

#include "AppTestEnvironment.h"
#include "platform/Shell.h"
#include "platform/Sleep.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class WorkspaceCleanupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to follow the construction of m_env, which clears the application folder.
        g_strAppFolder = "/opt/dovrel";
        // The recorder returns at once, so a pause of 2000 ms costs no time, and m_duringPause
        // lets a test look at the disk in the middle of a cleanup.
        SetSleepFunction([this](int ms) {
            m_pauses.push_back(ms);
            if (m_duringPause)
                m_duringPause();
        });
        SetShellOpenFunction([this](const QString& file, const QString& parameters) {
            m_starts << file + "|" + parameters;
            return true;
        });
    }

    void TearDown() override
    {
        // Both installed functions capture this fixture, which is destroyed after TearDown(), so
        // they must not stay installed.
        SetSleepFunction({});
        SetShellOpenFunction({});
    }

    // A workspace copy in a folder of its own, listed in g_arrWorkFiles.
    QString AddWorkFile(const QString& folderName)
    {
        const QString file = m_env.Folder(folderName) + "/doc.pdf";
        m_env.WriteFile(file, "%PDF-1.4");
        g_arrWorkFiles << file;
        return file;
    }

    // A copy that cannot be deleted: a folder stands where the file should be.
    QString AddUndeletableWorkFile(const QString& folderName)
    {
        const QString file = m_env.Folder(folderName + "/doc.pdf");
        g_arrWorkFiles << file;
        return file;
    }

    // Works on the path's text alone, so it still gives the folder once the file is gone.
    static QString FolderOf(const QString& file) { return QFileInfo(file).path(); }
    static bool Exists(const QString& path) { return QFileInfo::exists(path); }

    AppTestEnvironment m_env;
    std::vector<int> m_pauses;
    std::function<void()> m_duringPause;
    QStringList m_starts;
};

TEST_F(WorkspaceCleanupTest, RepairRemovesOlderCopiesThenNewestAfterPause)
{
    const QString first = AddWorkFile("1");
    const QString second = AddWorkFile("2");
    const QString newest = AddWorkFile("3");
    // Starts false, so the test also fails when no pause comes and the check inside it never runs.
    bool olderGoneNewestThere = false;
    m_duringPause = [&] {
        olderGoneNewestThere = !Exists(FolderOf(first)) && !Exists(FolderOf(second)) && Exists(newest);
    };

    CleanupWorkspace(CleanupForm::Repair);

    EXPECT_EQ(m_pauses, std::vector<int>{2000});
    EXPECT_TRUE(olderGoneNewestThere);
    EXPECT_FALSE(Exists(FolderOf(newest)));
    EXPECT_TRUE(g_arrWorkFiles.isEmpty());
    EXPECT_EQ(g_nLastDeleteResult, 0);
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(WorkspaceCleanupTest, RepairDropsUndeletableCopyAndNextExitHandsItToSweepel)
{
    const QString stuck = AddUndeletableWorkFile("1");

    CleanupWorkspace(CleanupForm::Repair);
    EXPECT_TRUE(g_arrWorkFiles.isEmpty());
    EXPECT_TRUE(Exists(stuck));
    EXPECT_EQ(g_nLastDeleteResult, -1);
    EXPECT_TRUE(m_starts.isEmpty());

    // The main window's exit finds no entry but remembers the failed deletion.
    CleanupWorkspace(CleanupForm::Exit);
    // The bar comes from the recorder; the parameters themselves are the file and its folder,
    // joined by one space.
    EXPECT_EQ(m_starts, QStringList{"/opt/dovrel/Sweepel|" + stuck + " " + FolderOf(stuck)});
}

TEST_F(WorkspaceCleanupTest, ExitWithNothingLeftStartsNothing)
{
    CleanupWorkspace(CleanupForm::Exit);
    CleanupWorkspace(CleanupForm::Exit, [] {});
    EXPECT_TRUE(m_starts.isEmpty());
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(WorkspaceCleanupTest, ExitBlanksViewsThenDeletesNewestFileAndItsFolder)
{
    const QString older = AddWorkFile("1");
    const QString newest = AddWorkFile("2");
    // Set only inside the callback, so it proves both that the views were blanked and that this
    // fell between the two deletions.
    bool blankedAfterOlderBeforeNewest = false;

    CleanupWorkspace(CleanupForm::Exit,
                     [&] { blankedAfterOlderBeforeNewest = !Exists(FolderOf(older)) && Exists(newest); });

    EXPECT_TRUE(blankedAfterOlderBeforeNewest);
    EXPECT_FALSE(Exists(FolderOf(newest)));
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_TRUE(m_starts.isEmpty());

    // A window that runs the cleanup again (every system command) finds nothing more to do.
    CleanupWorkspace(CleanupForm::Exit, [] {});
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(WorkspaceCleanupTest, ExitHandsUndeletableNewestCopyToSweepel)
{
    AddWorkFile("1");
    const QString stuck = AddUndeletableWorkFile("2");

    CleanupWorkspace(CleanupForm::Exit, [] {});

    EXPECT_EQ(g_strWorkFile, stuck);
    EXPECT_EQ(g_strWorkFolder, FolderOf(stuck));
    EXPECT_EQ(m_starts, QStringList{"/opt/dovrel/Sweepel|" + stuck + " " + FolderOf(stuck)});
}

TEST_F(WorkspaceCleanupTest, CompletionDialogWithEmptyListDoesNotRepeatOldHandOver)
{
    // An empty list and a failed last deletion, as after the repair test above, but here a
    // callback is passed: with one nothing is started, while the exit without one hands the file
    // over.
    g_nLastDeleteResult = -1;
    g_strWorkFile = "/tmp/x/doc.pdf";
    g_strWorkFolder = "/tmp/x";
    CleanupWorkspace(CleanupForm::Exit, [] {});
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(WorkspaceCleanupTest, SweepelIsNeverGivenAPathItWouldCut)
{
    // The limit counts the whole parameter text, not one path: "/t/" and 253 letters make 256
    // characters, the space and "/t" add 3, which gives 259 and a start. One letter more gives 260
    // and none. A space in either path or in the application folder also prevents the start.
    const struct {
        QString appFolder;
        QString file;
        QString folder;
        bool started;
    } cases[] = {
        {"/opt/dovrel", "/tmp/1/doc.pdf", "/tmp/1", true},
        {"/opt/dovrel", "/tmp/my docs/doc.pdf", "/tmp/my docs", false},
        {"/opt/dovrel", "/tmp/1/my doc.pdf", "/tmp/1", false},
        {"/opt/my apps", "/tmp/1/doc.pdf", "/tmp/1", false},
        {"/opt/dovrel", "/t/" + QString(253, 'a'), "/t", true},  // parameters of 259 characters
        {"/opt/dovrel", "/t/" + QString(254, 'a'), "/t", false}, // 260
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Starts add up in the recorder, so each case needs an empty list for its count to be 0 or
        // 1.
        m_starts.clear();
        g_strAppFolder = c.appFolder;
        g_strWorkFile = c.file;
        g_strWorkFolder = c.folder;
        StartSweepel();
        EXPECT_EQ(m_starts.size(), c.started ? 1 : 0);
    }
}

} // namespace
