/*
 * Checks how GetRegString finds a settings file and reads a value from it. SetUp points both XDG
 * variables at scratch folders, and each test writes files named after the key into them. The
 * fixture's TempEnvironment puts the variables back after each test.
 */
#include "platform/Settings.h"

#include "TempEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Tests use their own key so that no installed settings file can answer.
const QString kKey = "DovrelSettingsTest";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.Set("XDG_CONFIG_HOME", m_env.Folder("home"));
        // The order in this list is the order of search: "first" is asked before "second", and
        // both come after "home".
        m_env.Set("XDG_CONFIG_DIRS", m_env.Folder("first") + ":" + m_env.Folder("second"));
    }

    void Write(const QString& folder, const QByteArray& text)
    {
        m_env.WriteFile(m_env.Folder(folder) + "/" + kKey + ".conf", text);
    }

    TempEnvironment m_env;
};

TEST_F(SettingsTest, ReadsValueOfItsGroup)
{
    // The wrong FilePath stands first, so a reader that ignored groups would return /wrong. Spaces
    // around the name and the value go, the one inside the value stays, and only the first equals
    // sign separates.
    Write("home", "[Other]\nFilePath=/wrong\n\n[DovrelSettingsTest]\n; a comment\n"
                  "FilePath = /opt/dovrel pdf \nLogPath=/var/log/a=b\n");
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "/opt/dovrel pdf");
    EXPECT_EQ(GetRegString(kKey, "LogPath"), "/var/log/a=b");
    EXPECT_EQ(GetRegString(kKey, "filepath"), "/opt/dovrel pdf"); // names ignore case
    EXPECT_EQ(GetRegString(kKey, "Missing"), "");
}

TEST_F(SettingsTest, FirstFileFoundIsTheWholeKey)
{
    Write("second", "[DovrelSettingsTest]\nFilePath=/second\nLogPath=/second-log\n");
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "/second");

    // Files are added from the last place searched to the first, so each new one must hide those
    // before it.
    Write("first", "[DovrelSettingsTest]\nFilePath=/first\n");
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "/first");
    // The file in "second" has a LogPath, but values of several files are not merged.
    EXPECT_EQ(GetRegString(kKey, "LogPath"), "");

    Write("home", "[DovrelSettingsTest]\nFilePath=/home\n");
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "/home");
}

TEST_F(SettingsTest, DefaultsToConfigFolderOfHome)
{
    m_env.Unset("XDG_CONFIG_HOME");
    m_env.Set("HOME", m_env.Folder("user"));
    m_env.WriteFile(m_env.Folder("user/.config") + "/" + kKey + ".conf", "[DovrelSettingsTest]\nFilePath=/x\n");
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "/x");
}

TEST_F(SettingsTest, NoFileGivesEmpty)
{
    EXPECT_EQ(GetRegString(kKey, "FilePath"), "");
}

TEST_F(SettingsTest, ValueOver259CharactersReadsEmpty)
{
    // The slash and 258 letters make 259 characters, the longest value returned; TooLong has 260.
    // Wide also has 259 characters but takes 517 bytes in UTF-8.
    const QByteArray fits = "/" + QByteArray(258, 'a');
    Write("home", "[DovrelSettingsTest]\nFits=" + fits + "\nTooLong=" + fits
                      + "b\n"
                        "Wide=/"
                      + QString(258, QChar(0x00E9)).toUtf8() + "\n");
    EXPECT_EQ(GetRegString(kKey, "Fits"), QString::fromLatin1(fits));
    EXPECT_EQ(GetRegString(kKey, "TooLong"), "");
    // The limit counts characters, not bytes.
    EXPECT_EQ(GetRegString(kKey, "Wide").size(), 259);
}

} // namespace
