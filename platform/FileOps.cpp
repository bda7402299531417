/*
 * Wraps the POSIX file calls and turns their result codes into the answers callers get; each path
 * is first put into the file system's encoding by Native.
 */
#include "platform/FileOps.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}
} // namespace

bool MakeWritable(const QString& path)
{
    struct stat info {};
    const QByteArray native = Native(path);
    if (stat(native.constData(), &info) != 0)
        return false;
    // Adds to the mode just read, so the other bits stay: 0444 becomes 0644.
    return chmod(native.constData(), info.st_mode | S_IWUSR) == 0;
}

int DeleteFileAt(const QString& path)
{
    // unlink refuses folders, so a folder path fails like a missing file.
    return unlink(Native(path).constData()) == 0 ? 0 : -1;
}

bool RemoveEmptyFolder(const QString& path)
{
    return rmdir(Native(path).constData()) == 0;
}

bool PathExists(const QString& path)
{
    struct stat info {};
    return stat(Native(path).constData(), &info) == 0;
}
