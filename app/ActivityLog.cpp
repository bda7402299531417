#include "app/ActivityLog.h"

#include "app/AppState.h"
#include "platform/FileOps.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A log larger than this when a write begins is started afresh; one of exactly this size stays.
constexpr off_t kMaxLogBytes = 5242880;
// One call writes at most this many bytes.
constexpr qsizetype kMaxPieceBytes = 200;

// The user's own state folder for the log, created when missing: an installed application
// folder is not writable for users, and a log shared by all of them could be emptied or forged
// by any.
QString UserStateFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!stateHome.startsWith('/'))
        stateHome = QDir::homePath() + "/.local/state";
    const QString folder = stateHome + "/dovrel-pdf";
    QDir().mkpath(stateHome);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

bool IsWritableFolder(const QString& folder)
{
    return ::access(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString ActivityLogPath()
{
    QString folder = GetRegString(g_szRegKey, "LogPath");
    if (folder.isEmpty() || !PathExists(folder)) {
        folder = GetRegString(g_szRegKey, "FilePath");
        if (!IsWritableFolder(folder))
            folder = UserStateFolder();
    }
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + "Activity Log.txt";
}

namespace {

// Opens for reading and writing, creating the file when missing, and holds an exclusive lock so
// that no other process uses the log meanwhile. -1 when either fails.
int OpenUnshared(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

off_t FileSize(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : 0;
}

// The bytes of one piece: UTF-8 up to the first zero character, cut to the piece limit at a
// character boundary.
QByteArray PieceBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.size() > kMaxPieceBytes) {
        qsizetype cut = kMaxPieceBytes;
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return bytes;
}

bool AppendAll(int fd, const QByteArray& bytes)
{
    if (lseek(fd, 0, SEEK_END) < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

int WriteActivityLog(const QString& text)
{
    const QString path = ActivityLogPath();
    const QByteArray nativePath = QFile::encodeName(path);
    if (PathExists(path))
        MakeWritable(path);
    int fd = OpenUnshared(nativePath);
    if (fd < 0)
        return 0;
    if (FileSize(fd) > kMaxLogBytes) {
        close(fd);
        MakeWritable(path);
        DeleteFileAt(path);
        fd = OpenUnshared(nativePath);
        if (fd < 0)
            return 0;
    }
    const bool written = AppendAll(fd, PieceBytes(text));
    return close(fd) == 0 && written ? 1 : 0;
}
