/*
 * Checks as text that file, folder and temporary folder nest directly, then deletes through
 * descriptors opened one inside the other. After the text check, each test and removal names a
 * single entry relative to an open folder, so it acts in the folder that was opened even when the
 * path to it is changed meanwhile.
 */
#include "cleanup/WorkspaceCopy.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsCleanAbsolute(const QString& path)
{
    return path.startsWith(u'/') && path.size() > 1 && QDir::cleanPath(path) == path;
}

// An open folder descriptor, closed on scope exit; -1 when the open failed.
class OpenFolder {
public:
    OpenFolder(int at, const QByteArray& name)
        : m_fd(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~OpenFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

bool OwnedByUs(const struct stat& status)
{
    return status.st_uid == ::geteuid();
}

} // namespace

bool IsWorkspaceCopyPath(const QString& file, const QString& folder, const QString& tempFolder)
{
    if (!IsCleanAbsolute(file) || !IsCleanAbsolute(folder) || !tempFolder.endsWith(u'/'))
        return false;
    const QFileInfo folderInfo(folder);
    const QFileInfo fileInfo(file);
    // With tempFolder "/tmp/", "/tmp/ws" and "/tmp/ws/a.pdf" pass, while "/tmp/ws/x/a.pdf" fails
    // because its parent is "/tmp/ws/x".
    return folderInfo.path() + u'/' == tempFolder && fileInfo.path() == folder;
}

bool DeleteWorkspaceCopy(const QString& file, const QString& folder, const QString& tempFolder)
{
    if (!IsWorkspaceCopyPath(file, folder, tempFolder))
        return false;
    const OpenFolder temp(AT_FDCWD, QFile::encodeName(tempFolder));
    if (temp.Fd() < 0)
        return false;
    const QByteArray folderName = QFile::encodeName(QFileInfo(folder).fileName());
    const OpenFolder workspace(temp.Fd(), folderName);
    struct stat status {};
    if (workspace.Fd() < 0 || ::fstat(workspace.Fd(), &status) != 0 || !OwnedByUs(status))
        return false;
    const QByteArray fileName = QFile::encodeName(QFileInfo(file).fileName());
    // AT_SYMLINK_NOFOLLOW reports on a link itself, so a link to a regular file fails the S_ISREG
    // test.
    if (::fstatat(workspace.Fd(), fileName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
        || !OwnedByUs(status))
        return false;
    if (::unlinkat(workspace.Fd(), fileName.constData(), 0) != 0)
        return false;
    ::unlinkat(temp.Fd(), folderName.constData(), AT_REMOVEDIR); // only when empty
    // The result speaks for the file alone; a folder kept because it holds other entries is no
    // failure.
    return true;
}
