#include "cleanup/CSweepelApp.h"

#include "app/AppState.h"
#include "platform/Sleep.h"
#include "tests/platform/TempEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class CSweepelAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_env.Folder("20-15-3-1-2-2025");
        m_file = m_folder + "/doc.pdf";
        m_env.WriteFile(m_file, "%PDF-1.4");
        SetSleepFunction([this](int ms) {
            m_pauses.push_back(ms);
            m_fileThereDuringPauses = m_fileThereDuringPauses && QFileInfo::exists(m_file);
        });
    }

    void TearDown() override { SetSleepFunction({}); }

    // Runs Sweepel while the repair tool keeps a window open for the first `looks` looks.
    void Run(const QString& commandLine, int looks = 0)
    {
        CSweepelApp app([&looks] { return looks-- > 0; });
        app.InitInstance(commandLine);
    }

    static bool Exists(const QString& path) { return QFileInfo::exists(path); }

    TempEnvironment m_env;
    QString m_folder;
    QString m_file;
    std::vector<int> m_pauses;
    bool m_fileThereDuringPauses = true;
};

TEST_F(CSweepelAppTest, WaitsForRepairToolThenDeletesFileAndFolder)
{
    Run("Sweepel " + m_file + " " + m_folder, 3);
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

TEST_F(CSweepelAppTest, FolderWithOtherContentStays)
{
    m_env.WriteFile(m_folder + "/other.txt", "keep");
    Run("Sweepel " + m_file + " " + m_folder);
    EXPECT_FALSE(Exists(m_file));
    EXPECT_TRUE(Exists(m_folder + "/other.txt"));
}

TEST_F(CSweepelAppTest, OnlyAFileArgumentDeletesOnlyTheFile)
{
    Run("Sweepel " + m_file);
    EXPECT_FALSE(Exists(m_file));
    EXPECT_TRUE(Exists(m_folder));
}

TEST_F(CSweepelAppTest, DeletesNothingWhenFileArgumentIsUnusable)
{
    const QString emptyFolder = m_env.Folder("empty");
    const struct {
        const char* name;
        QString line;
        std::vector<int> pauses;
    } cases[] = {
        {"empty command line", "", {}},
        {"program path only", "Sweepel", {500}},
        {"doubled space", "Sweepel  " + m_file, {500}},
        {"file argument names a folder", "Sweepel " + emptyFolder + " " + emptyFolder, {500}},
        {"missing file keeps its folder", "Sweepel " + m_folder + "/gone.pdf " + emptyFolder, {500}},
        {"more than three tokens", "Sweepel " + m_file + " " + m_folder + " extra", {}},
        {"path over 259 characters", "Sweepel " + m_file + QString(260, 'x') + " " + m_folder, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_pauses.clear();
        Run(c.line);
        EXPECT_EQ(m_pauses, c.pauses);
        EXPECT_TRUE(Exists(m_file));
        EXPECT_TRUE(Exists(emptyFolder));
    }
}

TEST(SweepelTitleTest, EqualsTheRepairToolsCaption)
{
    EXPECT_EQ(kRepairToolTitle, g_szAppTitle);
}

} // namespace
