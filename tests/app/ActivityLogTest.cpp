/*
 * Checks WriteActivityLog() against real files: where the log lands for given settings, how pieces
 * join up, and what happens when the log is read-only, large or locked. The fixture points the
 * settings at a scratch application folder; a test then writes pieces and looks at the file
 * itself. The result counts as well: 1 for a piece written, 0 for one that is lost. As pieces are
 * appended, loops over several cases remove or truncate the log so that one case does not read
 * another's text.
 */
#include "app/ActivityLog.h"

#include "AppTestEnvironment.h"

#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_appFolder = m_env.Folder("app");
        m_env.WriteSettings("FilePath=" + m_appFolder);
    }

    QString AppLog() const { return m_appFolder + "/Activity Log.txt"; }

    AppTestEnvironment m_env;
    QString m_appFolder;
};

// Pieces are joined exactly as given, with no separator or line end added. The line of asterisks
// comes without "\r\n", so the "1" of the next Repair follows directly on its last asterisk.
TEST_F(ActivityLogTest, AppendsPiecesToLogInApplicationFolder)
{
    // Two files of one Repair, a completed save run, then the next Repair.
    for (const char* piece :
         {"1", "-", "   ", "/data/a.pdf", "\r\n", "2", "-", "   ", "/data/b.pdf", "\r\n", "\r\n", "\r\n",
          "******************* Repairing Completed successfully***********************************", "1", "-", "   ",
          "/data/c.pdf", "\r\n"})
        EXPECT_EQ(WriteActivityLog(piece), 1);

    EXPECT_EQ(m_env.ReadFile(AppLog()),
              "1-   /data/a.pdf\r\n2-   /data/b.pdf\r\n\r\n\r\n"
              "******************* Repairing Completed successfully***********************************"
              "1-   /data/c.pdf\r\n");
}

TEST_F(ActivityLogTest, LogPathChoosesFolderWhenItExists)
{
    const QString logFolder = m_env.Folder("logs");
    struct Case {
        QString logPath;
        QString expectedLog;
    };
    // A LogPath works with or without its closing slash; a missing folder or an empty value falls
    // back to the application folder.
    const Case cases[] = {
        {logFolder, logFolder + "/Activity Log.txt"},
        {logFolder + "/", logFolder + "/Activity Log.txt"},
        {logFolder + "/missing", AppLog()},
        {"", AppLog()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logPath.toStdString());
        m_env.WriteSettings("FilePath=" + m_appFolder + "\nLogPath=" + c.logPath);
        // Neighbouring cases share a log file: without this the second one would read "xx" instead
        // of "x".
        QFile::remove(c.expectedLog);
        EXPECT_EQ(WriteActivityLog("x"), 1);
        EXPECT_EQ(m_env.ReadFile(c.expectedLog), "x");
    }
}

// With no usable LogPath and an application folder the user cannot write to (an installed one;
// here one that is missing, which even root cannot write to), the log is the user's own, in
// $XDG_STATE_HOME/dovrel-pdf, else ~/.local/state/dovrel-pdf, created when missing.
TEST_F(ActivityLogTest, UnwritableApplicationFolderLogsIntoUserStateFolder)
{
    const QString home = m_env.Folder("home");
    m_env.Set("HOME", home);
    // A relative XDG_STATE_HOME is treated like an unset one, so HOME decides. The last case shows
    // that a LogPath that does not exist leads to the same fallback.
    const struct {
        const char* name;
        QString stateHome; // "" unset
        QString logPath;
        QString expectedLog;
    } cases[] = {
        {"state home set", m_env.Path("state"), "", m_env.Path("state") + "/dovrel-pdf/Activity Log.txt"},
        {"state home unset", "", "", home + "/.local/state/dovrel-pdf/Activity Log.txt"},
        {"state home relative", "relative", "", home + "/.local/state/dovrel-pdf/Activity Log.txt"},
        {"missing LogPath folder", m_env.Path("state"), m_appFolder + "/missing",
         m_env.Path("state") + "/dovrel-pdf/Activity Log.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stateHome.isEmpty())
            m_env.Unset("XDG_STATE_HOME");
        else
            m_env.Set("XDG_STATE_HOME", c.stateHome);
        // "gone" is never created, which makes the application folder unusable and forces the
        // fallback.
        m_env.WriteSettings("FilePath=" + m_appFolder + "/gone\nLogPath=" + c.logPath);
        EXPECT_EQ(WriteActivityLog("x"), 1);
        EXPECT_EQ(m_env.ReadFile(c.expectedLog), "x");
        // The log can hold names of the user's documents, so its folder must be open to the owner
        // alone.
        struct stat folder {};
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(c.expectedLog).path()).constData(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        QFile::remove(c.expectedLog);
        // The failed attempt must not have created the missing application folder on the way.
        EXPECT_FALSE(QFileInfo::exists(m_appFolder + "/gone"));
    }
}

TEST_F(ActivityLogTest, ReadOnlyLogIsMadeWritableAndAppended)
{
    m_env.WriteFile(AppLog(), "old");
    ASSERT_EQ(chmod(QFile::encodeName(AppLog()).constData(), 0444), 0);
    EXPECT_EQ(WriteActivityLog("+new"), 1);
    EXPECT_EQ(m_env.ReadFile(AppLog()), "old+new");
    // Root can append to a 0444 file anyway, so the text alone would prove nothing there; the
    // owner's write bit shows that the mode was really changed.
    EXPECT_TRUE(QFileInfo(AppLog()).permissions() & QFileDevice::WriteOwner);
}

TEST_F(ActivityLogTest, LogOverFiveMiBStartsAfresh)
{
    // The limit is 5 * 1024 * 1024 = 5242880 bytes, tested before the piece is added: a log of
    // exactly that size grows to 5242883, one byte more and only the 3 new bytes remain.
    const struct {
        qint64 size;
        qint64 expectedSize;
    } cases[] = {{5242880, 5242880 + 3}, {5242881, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QFile log(AppLog());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(log.resize(c.size));
        log.close();
        EXPECT_EQ(WriteActivityLog("new"), 1);
        EXPECT_EQ(QFileInfo(AppLog()).size(), c.expectedSize);
        EXPECT_TRUE(m_env.ReadFile(AppLog()).endsWith("new"));
    }
}

TEST_F(ActivityLogTest, LongPieceIsCutAt200BytesOnCharacterBoundary)
{
    // The limit counts UTF-8 bytes, not characters. In the fourth case 197 letters and the 3 bytes
    // of the euro sign make exactly 200, so the sign stays and only the "z" is dropped.
    const struct {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QString(250, 'a'), QByteArray(200, 'a')},
        {QString(199, 'a') + QChar(0x00E9) + "z", QByteArray(199, 'a')},              // 2-byte character across the cut
        {QString(198, 'a') + QChar(0x00E9) + "z", QByteArray(198, 'a') + "\xC3\xA9"}, // ends exactly at 200
        {QString(197, 'a') + QString::fromUtf8("\u20AC") + "z", QByteArray(197, 'a') + "\xE2\x82\xAC"},
        {QString("ab") + QChar(0) + "cd", "ab"}, // stops at a zero character
    };
    for (const auto& c : cases) {
        QFile::remove(AppLog());
        EXPECT_EQ(WriteActivityLog(c.text), 1);
        EXPECT_EQ(m_env.ReadFile(AppLog()), c.expected);
    }
}

TEST_F(ActivityLogTest, LogLockedByAnotherWriterLosesPiece)
{
    m_env.WriteFile(AppLog(), "held");
    // A flock() lock belongs to the open file, not to the process, so this second descriptor
    // stands in for another program.
    const int holder = open(QFile::encodeName(AppLog()).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    // The call has to give up rather than wait: the lock is released further down on this same
    // thread, so a call that waited for it would never return.
    EXPECT_EQ(WriteActivityLog("x"), 0);
    close(holder);
    EXPECT_EQ(WriteActivityLog("x"), 1);
    EXPECT_EQ(m_env.ReadFile(AppLog()), "heldx");
}

} // namespace
