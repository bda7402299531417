/*
 * Runs Sweepel's InitInstance() with whole command lines on a scratch temporary folder and checks
 * what is left on disk. The normal path waits while the repair tool's window is there, pauses once
 * more, then deletes the file and its folder. The larger part covers refusals, where a command
 * line that is not exactly a workspace copy and its folder must delete nothing. Two short tests
 * cover the path rule by itself and the window title.
 */
#include "cleanup/CSweepelApp.h"

#include "app/AppState.h"
#include "cleanup/WorkspaceCopy.h"
#include "platform/Sleep.h"
#include "tests/platform/TempEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A workspace copy as the repair tool leaves it: <temporary folder>/<time>/doc.pdf, with the
// temporary folder taken from TMPDIR as Sweepel's own lookup does.
class CSweepelAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_temp = m_env.Folder("tmp");
        // Must be set before Run(), because the folder argument is checked against the temporary
        // folder.
        m_env.Set("TMPDIR", m_temp);
        m_folder = m_env.Folder("tmp/20-15-3-1-2-2025");
        m_file = m_folder + "/doc.pdf";
        m_env.WriteFile(m_file, "%PDF-1.4");
        // Records each pause and notes whether the file was still there; once it was missing, the
        // flag stays false.
        SetSleepFunction([this](int ms) {
            m_pauses.push_back(ms);
            m_fileThereDuringPauses = m_fileThereDuringPauses && QFileInfo::exists(m_file);
        });
    }

    void TearDown() override { SetSleepFunction({}); }

    // Runs Sweepel while the repair tool keeps a window open for the first `looks` looks.
    void Run(const QString& commandLine, int looks = 0)
    {
        // Answers true for the first `looks` calls and false from then on: with 3 it sees 3, 2 and
        // 1, then 0 ends the wait.
        CSweepelApp app([&looks] { return looks-- > 0; });
        app.InitInstance(commandLine);
    }

    // QFileInfo::exists() follows a link and is false for one whose target is gone; the second
    // test still counts the link itself.
    static bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

    TempEnvironment m_env;
    QString m_temp;
    QString m_folder;
    QString m_file;
    std::vector<int> m_pauses;
    bool m_fileThereDuringPauses = true;
};

TEST_F(CSweepelAppTest, WaitsForRepairToolThenDeletesFileAndFolder)
{
    Run("Sweepel " + m_file + " " + m_folder, 3);
    // One 2000 ms pause for each look that found the window, then a last 500 ms before the
    // deletion.
    EXPECT_EQ(m_pauses, (std::vector<int>{2000, 2000, 2000, 500}));
    EXPECT_TRUE(m_fileThereDuringPauses);
    EXPECT_FALSE(Exists(m_file));
    EXPECT_FALSE(Exists(m_folder));
}

TEST_F(CSweepelAppTest, NoWindowMeansHalfASecond)
{
    Run("/opt/dovrel/Sweepel " + m_file + " " + m_folder);
    EXPECT_EQ(m_pauses, std::vector<int>{500});
    EXPECT_FALSE(Exists(m_folder));
}

// The folder is removed only when deleting the copy leaves it empty.
TEST_F(CSweepelAppTest, FolderWithOtherContentStays)
{
    m_env.WriteFile(m_folder + "/other.txt", "keep");
    Run("Sweepel " + m_file + " " + m_folder);
    EXPECT_FALSE(Exists(m_file));
    EXPECT_TRUE(Exists(m_folder + "/other.txt"));
}

// Every command line that is not exactly "<program> <workspace copy> <its folder>" deletes
// nothing anywhere: neither the workspace copy, nor a user's file, nor a folder.
TEST_F(CSweepelAppTest, DeletesNothingButAWorkspaceCopy)
{
    // A user's document in a folder with a space, as "/x/My Docs" once arrived split in two.
    const QString userFolder = m_env.Folder("x");
    // Split at its blank, "Sweepel .../x/My Docs" has exactly three tokens and the first path
    // names this existing file, so counting tokens is not enough to refuse it.
    const QString userFile = userFolder + "/My";
    m_env.WriteFile(userFile, "mine");
    m_env.Folder("x/Docs");
    // An empty folder is the easiest to lose, as a plain attempt to remove it would succeed.
    const QString emptyInTemp = m_env.Folder("tmp/empty");
    const QString outside = m_env.Folder("outside");
    m_env.WriteFile(outside + "/doc.pdf", "mine");
    // A folder in the temporary folder that leads elsewhere, and a copy that leads elsewhere.
    QFile::link(outside, m_temp + "/linked");
    QFile::link(userFile, m_folder + "/link.pdf");
    const QString nested = m_env.Folder("tmp/20-15-3-1-2-2025/inner");
    m_env.WriteFile(nested + "/doc.pdf", "%PDF");

    // Most lines differ from a valid one in a single point, so a refusal can be traced to its
    // rule. In the last case the 260 letters of the file name are over the limit even without the
    // folder.
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        {"empty command line", ""},
        {"program path only", "Sweepel"},
        {"file only, no folder", "Sweepel " + m_file},
        {"a path with a space, arrived split", "Sweepel " + userFolder + "/My Docs"},
        {"doubled space", "Sweepel  " + m_file + " " + m_folder},
        {"relative paths", "Sweepel 20-15-3-1-2-2025/doc.pdf 20-15-3-1-2-2025"},
        {"file not in the folder", "Sweepel " + userFile + " " + m_folder},
        {"folder not in the temporary folder", "Sweepel " + outside + "/doc.pdf " + outside},
        {"the temporary folder itself", "Sweepel " + m_temp + "/x " + m_temp},
        {"folder two levels down", "Sweepel " + nested + "/doc.pdf " + nested},
        {"dot-dot out of the folder", "Sweepel " + m_folder + "/../../x/My " + m_folder},
        {"dot-dot folder", "Sweepel " + m_temp + "/../x/My " + m_temp + "/../x"},
        {"trailing separator", "Sweepel " + m_file + " " + m_folder + "/"},
        {"doubled separator", "Sweepel " + m_folder + "//doc.pdf " + m_folder},
        {"folder is a symbolic link", "Sweepel " + m_temp + "/linked/doc.pdf " + m_temp + "/linked"},
        {"file is a symbolic link", "Sweepel " + m_folder + "/link.pdf " + m_folder},
        {"file argument names a folder", "Sweepel " + emptyInTemp + " " + m_temp + "/x"},
        {"folder instead of a file", "Sweepel " + nested + " " + m_folder},
        {"more than three tokens", "Sweepel " + m_file + " " + m_folder + " extra"},
        {"path over 259 characters", "Sweepel " + m_folder + "/" + QString(260, 'x') + " " + m_folder},
    };
    // The files are not set up again between cases: as nothing may be deleted, the same tree
    // serves all of them, and the trace names the first line that broke it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.line);
        for (const QString& path : {m_file, m_folder, userFile, userFolder + "/Docs", emptyInTemp, outside + "/doc.pdf",
                                    m_temp + "/linked", m_folder + "/link.pdf", nested + "/doc.pdf"})
            EXPECT_TRUE(Exists(path)) << path.toStdString();
    }
}

// Judges the paths by their spelling: the two accepted ones are never created here. Also refused
// are a "." component, an empty file name and the temporary folder itself, as is the call whose
// temporary folder lacks its closing slash.
TEST(WorkspaceCopyPathTest, ShapeOfTheTwoPaths)
{
    const QString temp = "/tmp/";
    EXPECT_TRUE(IsWorkspaceCopyPath("/tmp/9-5-7-3-3-2012/a.pdf", "/tmp/9-5-7-3-3-2012", temp));
    EXPECT_TRUE(IsWorkspaceCopyPath("/tmp/9-5-7-3-3-2012-Xq81/a.pdf", "/tmp/9-5-7-3-3-2012-Xq81", temp));
    EXPECT_FALSE(IsWorkspaceCopyPath("/tmp/w/a.pdf", "/tmp/w", "/tmp"));
    EXPECT_FALSE(IsWorkspaceCopyPath("/tmp/w/./a.pdf", "/tmp/w", temp));
    EXPECT_FALSE(IsWorkspaceCopyPath("/tmp/w/a.pdf", "/tmp/./w", temp));
    EXPECT_FALSE(IsWorkspaceCopyPath("/tmp/w/", "/tmp/w", temp));
    EXPECT_FALSE(IsWorkspaceCopyPath("/tmp/a.pdf", "/tmp", temp));
}

// Ties the two constants together, so that a caption changed in only one place fails here.
TEST(SweepelTitleTest, EqualsTheRepairToolsCaption)
{
    EXPECT_EQ(kRepairToolTitle, g_szAppTitle);
}

} // namespace
