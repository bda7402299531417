/*
 * Runs a table of command lines through SplitSweepelCommandLine and compares the token count,
 * file, folder and cut flag with the values expected for each row. A single space ends a token, so
 * two in a row leave the file empty and move the path into the folder, while tabs and quotes stay
 * part of the text.
 */
#include "cleanup/SweepelCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(SweepelCommandLineTest, SplitsAtEverySpaceAndNowhereElse)
{
    const QString longPath = "/" + QString(258, 'a'); // 259 characters: fits
    const struct {
        QString line;
        // Includes the program name and an empty token after a trailing space, so "Sweepel " gives
        // 2.
        int count;
        QString file;
        QString folder;
        // Set when a space follows the third token or a path reaches 260 characters; the tokens
        // are still returned.
        bool cut;
    } cases[] = {
        {"", 0, "", "", false},
        {"Sweepel", 1, "", "", false},
        {"Sweepel ", 2, "", "", false},
        {"Sweepel /tmp/1/a.pdf", 2, "/tmp/1/a.pdf", "", false},
        {"Sweepel /tmp/1/a.pdf ", 3, "/tmp/1/a.pdf", "", false},
        {"Sweepel /tmp/1/a.pdf /tmp/1", 3, "/tmp/1/a.pdf", "/tmp/1", false},
        {"\"/opt/dovrel/Sweepel\" /tmp/1/a.pdf /tmp/1", 3, "/tmp/1/a.pdf", "/tmp/1", false},
        {"Sweepel  /tmp/1/a.pdf", 3, "", "/tmp/1/a.pdf", false},
        {"Sweepel\t/tmp/1/a.pdf /tmp/1", 2, "/tmp/1", "", false},
        {"Sweepel \"/tmp/1/a.pdf\" /tmp/1", 3, "\"/tmp/1/a.pdf\"", "/tmp/1", false},
        {"Sweepel " + longPath + " " + longPath, 3, longPath, longPath, false},
        // Paths that did not arrive whole.
        {"Sweepel /tmp/my docs/a.pdf /tmp/my docs", 3, "/tmp/my", "docs/a.pdf", true},
        {"Sweepel /tmp/1/a.pdf /tmp/1 ", 3, "/tmp/1/a.pdf", "/tmp/1", true},
        {"Sweepel " + longPath + "b /tmp", 3, longPath + "b", "/tmp", true},
        {"Sweepel /tmp/1/a.pdf " + longPath + "b", 3, "/tmp/1/a.pdf", longPath + "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const SweepelCommandLine split = SplitSweepelCommandLine(c.line);
        EXPECT_EQ(split.nTokenCount, c.count);
        EXPECT_EQ(split.strFile, c.file);
        EXPECT_EQ(split.strFolder, c.folder);
        EXPECT_EQ(split.bCut, c.cut);
    }
}

} // namespace
