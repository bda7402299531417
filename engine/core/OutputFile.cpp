#include "core/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/JobAbort.h"

namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
// The output goes to the disk in windows of this size while the job runs, so that the final
// sync has little left to do: a large job ends soon after its last byte, and an end request
// near the end is not kept waiting for the disk.
constexpr uint64_t kWritebackWindow = uint64_t{8} << 20;
// The file name's part of a temporary name: long names are cut so that the temporary name
// still fits the file system's limit.
constexpr size_t kNamePartLimit = 200;

// The temporary file being written, for a signal handler: the flag tells when the text is
// whole, and is the only thing the handler and the job share.
char g_pendingTemporary[PATH_MAX];
std::atomic<bool> g_bPendingTemporary{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the flag");

void SetPendingTemporary(const std::string& path)
{
    g_bPendingTemporary = false;
    if (path.size() >= sizeof g_pendingTemporary)
        return;
    std::memcpy(g_pendingTemporary, path.c_str(), path.size() + 1);
    g_bPendingTemporary = true;
}

OutputFile::Watcher g_watcher;

// Holds signals back while a temporary file is created and made known to the handler: one
// handled in between would leave the file behind.
class SignalsHeldBack {
public:
    SignalsHeldBack()
    {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &m_previous);
    }
    ~SignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t m_previous;
};

// ".<name>.<six random characters>.part" in the folder of finalPath.
std::string TemporaryName(const std::string& finalPath, std::mt19937& random)
{
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t slash = finalPath.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart, kNamePartLimit) + ".";
    std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
    for (int k = 0; k < 6; ++k)
        name += kCharacters[pick(random)];
    return name + ".part";
}

// Gives the file at `from` the name `to` only if nothing holds it, in one step; a file system
// without that rename gets a hard link, which fails just the same on a taken name.
bool RenameToFreeName(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}

// A temporary file is created under a name that no sweep of stale temporary files takes, locked,
// and only then given its temporary name: a sweep of another run never finds it unlocked.
constexpr const char* kPendingSuffix = ".new";

// The new file, locked, under the name temp; -1 with errno set when it cannot be had (EEXIST:
// one of the names is taken, another pair may do).
int CreateLocked(const std::string& pending, const std::string& temp)
{
    // A new file of our own, never one (or a link) that is already there; its mode is the one
    // the final file would get.
    int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && RenameToFreeName(pending.c_str(), temp.c_str()))
        return fd;
    const int error = errno;
    ::close(fd);
    ::unlink(pending.c_str());
    errno = error;
    return -1;
}

// What the system said about a write that put out `put` bytes (none means no room).
int WriteError(ssize_t put)
{
    return put < 0 ? errno : ENOSPC;
}

// The folder of a path, for SyncFolder.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Puts a rename on the disk; a folder that cannot be synced leaves it to the system.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

OutputFile::~OutputFile()
{
    Discard();
}

bool OutputFile::Create(const std::string& path, const FileIdentity& source)
{
    Discard();
    // What needs memory comes first: once the temporary file exists, nothing may fail before
    // its path is kept, or Discard could not remove it.
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_strFinalPath = path;
    m_sourceIdentity = source;
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temp;
    std::string pending;
    SignalsHeldBack heldBack;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(path, random);
        pending = temp + kPendingSuffix;
        fd = CreateLocked(pending, temp);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    m_fd = fd;
    m_nPosition = 0;
    m_nHandedOver = 0;
    m_nWritebackStart = 0;
    m_nCommitError = 0;
    m_strTempPath = std::move(temp);
    SetPendingTemporary(m_strTempPath);
    if (g_watcher.created)
        g_watcher.created(m_strTempPath.c_str());
    return true;
}

void OutputFile::Write(const uint8_t* data, size_t n)
{
    m_nPosition += n;
    if (m_buffer.size() + n > kBufferSize) {
        Flush();
        if (n >= kBufferSize) {
            // Large pieces skip the buffer.
            size_t done = 0;
            while (done < n) {
                ssize_t put = ::write(m_fd, data + done, n - done);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    throw JobAbort{JobAbort::DestinationNotWritten, WriteError(put)};
                done += static_cast<size_t>(put);
            }
            HandedOver(n);
            return;
        }
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
}

void OutputFile::Write(std::string_view text)
{
    Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint64_t OutputFile::CopyFrom(const SourceFile& source, uint64_t offset, uint64_t n)
{
    Flush();
    auto in = static_cast<loff_t>(offset);
    uint64_t done = 0;
    while (done < n) {
        ssize_t put = ::copy_file_range(source.Descriptor(), &in, m_fd, nullptr, n - done, 0);
        if (put < 0 && errno == EINTR)
            continue;
        // Unsupported here, a failure or the end: the caller's own reads and writes go on and
        // report a real failure.
        if (put <= 0)
            break;
        done += static_cast<uint64_t>(put);
    }
    m_nPosition += done;
    HandedOver(done);
    return done;
}

void OutputFile::Flush()
{
    size_t done = 0;
    while (done < m_buffer.size()) {
        ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            m_buffer.clear();
            throw JobAbort{JobAbort::DestinationNotWritten, WriteError(put)};
        }
        done += static_cast<size_t>(put);
    }
    m_buffer.clear();
    HandedOver(done);
}

void OutputFile::HandedOver(uint64_t n)
{
    m_nHandedOver += n;
    while (m_nHandedOver - m_nWritebackStart >= kWritebackWindow) {
        // This window starts on its way; the one before it is waited for, so at most two
        // windows are left for the final sync. A file system that cannot do this leaves all
        // of it to that sync.
        const auto start = static_cast<off_t>(m_nWritebackStart);
        const auto window = static_cast<off_t>(kWritebackWindow);
        ::sync_file_range(m_fd, start, window, SYNC_FILE_RANGE_WRITE);
        if (start >= window)
            ::sync_file_range(m_fd, start - window, window,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_nWritebackStart += kWritebackWindow;
    }
}

// The file takes its final name only once every byte of it is on the disk: a crash right
// after the rename must not leave an empty or cut file under that name.
bool OutputFile::Commit(bool bReplace, const std::function<bool()>& replaceTaken)
{
    if (m_fd < 0)
        return false;
    m_nCommitError = 0;
    m_bNameTaken = false;
    m_bNameIsSource = false;
    // Made while the file is still open, which Discard removes: from the close on, nothing may
    // fail for want of memory.
    const std::string folder = FolderOf(m_strFinalPath);
    bool ok = CloseFile(true);
    // The check before the question cannot see what changes during the job: a rename over
    // the source's own name (or another link to it) would take the source's bytes away.
    if (ok && IdentityOfEntry(m_strFinalPath) == m_sourceIdentity) {
        m_bNameIsSource = true;
        ok = false;
    }
    if (ok) {
        // The watcher learns of the name together with the rename, with signals held back.
        auto told = [](bool named) {
            if (named && g_watcher.named)
                g_watcher.named();
            return named;
        };
        auto replace = [this, &told] {
            SignalsHeldBack heldBack;
            return told(::rename(m_strTempPath.c_str(), m_strFinalPath.c_str()) == 0);
        };
        auto takeFree = [this, &told] {
            SignalsHeldBack heldBack;
            return told(TakeFreeName());
        };
        bool named = bReplace ? replace() : takeFree();
        if (!named && errno == EEXIST) {
            m_bNameTaken = !replaceTaken();
            named = !m_bNameTaken && replace();
            if (m_bNameTaken)
                errno = EEXIST;
        }
        if (!named) {
            m_nCommitError = errno;
            ok = false;
        }
    }
    if (ok)
        SyncFolder(folder);
    else
        ::unlink(m_strTempPath.c_str());
    g_bPendingTemporary = false;
    m_strTempPath.clear();
    return ok;
}

bool OutputFile::TakeFreeName()
{
    return RenameToFreeName(m_strTempPath.c_str(), m_strFinalPath.c_str());
}

void OutputFile::Discard()
{
    if (m_fd < 0)
        return;
    CloseFile(false);
    ::unlink(m_strTempPath.c_str());
    g_bPendingTemporary = false;
    m_strTempPath.clear();
}

void OutputFile::SetWatcher(const Watcher& watcher)
{
    g_watcher = watcher;
}

void OutputFile::RemovePendingTemporary() noexcept
{
    if (const char* path = PendingTemporary())
        ::unlink(path);
}

const char* OutputFile::PendingTemporary() noexcept
{
    return g_bPendingTemporary ? g_pendingTemporary : nullptr;
}

bool OutputFile::CloseFile(bool bSync)
{
    bool ok = true;
    try {
        Flush();
    } catch (const JobAbort& abort) {
        m_nCommitError = abort.systemError;
        ok = false;
    }
    // EINVAL: a file system that has nothing to sync.
    if (ok && bSync && ::fsync(m_fd) != 0 && errno != EINVAL) {
        m_nCommitError = errno;
        ok = false;
    }
    if (::close(m_fd) != 0) {
        if (ok)
            m_nCommitError = errno;
        ok = false;
    }
    m_fd = -1;
    m_buffer = {};
    return ok;
}
