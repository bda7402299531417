#include "platform/Shell.h"

#include "TempEnvironment.h"

#include <QDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A program that writes each of its arguments, followed by "|", into args.txt beside itself. The
// record is written aside and then renamed, so args.txt appears whole.
QString WriteRecorder(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name;
    TempEnvironment::WriteFile(path, "#!/bin/sh\nprintf '%s|' \"$@\" > \"${0%/*}/args.part\" "
                                     "&& command -p mv \"${0%/*}/args.part\" \"${0%/*}/args.txt\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The detached program runs on its own; waits for its record, for ten seconds at most.
QByteArray WaitForRecord(const QString& folder)
{
    const QString path = folder + "/args.txt";
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return TempEnvironment::ReadFile(path);
}

TEST(ShellTest, StartsProgramWithParametersSplitAtEverySpace)
{
    TempEnvironment env;
    const QString folder = env.Folder("bin");
    const QString program = WriteRecorder(folder, "recorder");

    ASSERT_TRUE(ShellOpen(program, "/tmp/a.pdf  /tmp"));
    EXPECT_EQ(WaitForRecord(folder), "/tmp/a.pdf||/tmp|");
}

TEST(ShellTest, FindsBareNameInCurrentFolderBeforePath)
{
    TempEnvironment env;
    const QString current = env.Folder("current");
    const QString onPath = env.Folder("onpath");
    WriteRecorder(onPath, "dovrel-shell-test");
    env.Set("PATH", env.Folder("empty") + ":" + onPath);
    const QString previous = QDir::currentPath();

    ASSERT_TRUE(QDir::setCurrent(env.Folder("elsewhere")));
    ASSERT_TRUE(ShellOpen("dovrel-shell-test", "x"));
    EXPECT_EQ(WaitForRecord(onPath), "x|");

    WriteRecorder(current, "dovrel-shell-test");
    ASSERT_TRUE(QDir::setCurrent(current));
    ASSERT_TRUE(ShellOpen("dovrel-shell-test", "y"));
    EXPECT_EQ(WaitForRecord(current), "y|");
    QDir::setCurrent(previous);
}

TEST(ShellTest, MissingFileFails)
{
    TempEnvironment env;
    env.Set("PATH", env.Folder("empty"));
    EXPECT_FALSE(ShellOpen("dovrel-no-such-program", "a b"));
    EXPECT_FALSE(ShellOpen(env.Folder("empty") + "/Sweepel", "a b"));
}

} // namespace
