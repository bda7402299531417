/*
 * Checks file deletion, folder removal and permission changes on real files in a scratch folder
 * that each test makes for itself. DeleteFileAt answers 0 or -1, the other calls true or false.
 */
#include "platform/FileOps.h"

#include "TempEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileOpsTest, DeleteFileAtRemovesFilesOnly)
{
    TempEnvironment env;
    const QString folder = env.Folder("work");
    const QString file = folder + "/copy.pdf";
    env.WriteFile(file, "%PDF");

    // A folder is refused even when it is empty, as here.
    EXPECT_EQ(DeleteFileAt(folder), -1);
    EXPECT_TRUE(PathExists(folder));
    EXPECT_EQ(DeleteFileAt(file), 0);
    EXPECT_FALSE(PathExists(file));
    EXPECT_EQ(DeleteFileAt(file), -1);
    EXPECT_EQ(DeleteFileAt(""), -1);
}

TEST(FileOpsTest, RemoveEmptyFolderKeepsFolderWithContent)
{
    TempEnvironment env;
    const QString folder = env.Folder("work");
    env.WriteFile(folder + "/other.txt", "x");

    EXPECT_FALSE(RemoveEmptyFolder(folder));
    EXPECT_TRUE(PathExists(folder + "/other.txt"));
    // Emptying the folder is the only change between the refusal above and the success below.
    ASSERT_EQ(DeleteFileAt(folder + "/other.txt"), 0);
    EXPECT_TRUE(RemoveEmptyFolder(folder));
    EXPECT_FALSE(PathExists(folder));
    EXPECT_FALSE(RemoveEmptyFolder(folder));
}

TEST(FileOpsTest, MakeWritableAddsOwnerWrite)
{
    TempEnvironment env;
    const QString file = env.Folder("work") + "/log.txt";
    env.WriteFile(file, "x");
    // Mode 0444 has no write bit, so the owner's write permission found below must come from
    // MakeWritable.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);

    EXPECT_TRUE(MakeWritable(file));
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
    EXPECT_FALSE(MakeWritable(file + ".missing"));
}

} // namespace
