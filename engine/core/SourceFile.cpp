#include "core/SourceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SourceFile::~SourceFile()
{
    Close();
}

bool SourceFile::Open(const std::string& path)
{
    Close();
    m_nOpenError = 0;
    // Only a regular file is a document; what is neither that nor a folder is not even opened
    // (a socket cannot be, and a device may act on an open): it has no error of its own.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        return false;
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_nOpenError = errno;
        return false;
    }
    struct stat st {};
    // Only a regular file is a document: a folder can be opened read-only, and a
    // FIFO, socket or device has no length to scan.
    bool regular = false;
    if (::fstat(fd, &st) != 0)
        m_nOpenError = errno;
    else if (S_ISDIR(st.st_mode))
        m_nOpenError = EISDIR;
    else if (!S_ISREG(st.st_mode))
        m_nOpenError = 0;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        m_nOpenError = errno;
    else
        regular = true;
    if (!regular) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_strPath = path;
    m_nOpenedSize = st.st_size;
    m_nOpenedMtimeSec = st.st_mtim.tv_sec;
    m_nOpenedMtimeNsec = st.st_mtim.tv_nsec;
    m_mapping.Map(fd, static_cast<uint64_t>(st.st_size));
    return true;
}

void SourceFile::Close()
{
    m_mapping.Unmap();
    if (m_fd >= 0) {
        // Closing releases the lock; a failed close of a read-only file loses nothing.
        ::close(m_fd);
        m_fd = -1;
    }
}

uint64_t SourceFile::Length() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool SourceFile::Unchanged(int& error) const
{
    error = 0;
    struct stat now {};
    if (m_fd < 0 || ::fstat(m_fd, &now) != 0) {
        error = m_fd < 0 ? EBADF : errno;
        return false;
    }
    // A page the mapping lost tells even when the file looks the same again (cut and grown back).
    const SourceMapping::Fault fault = m_mapping.Faulted();
    if (fault != SourceMapping::Fault::None) {
        error = fault == SourceMapping::Fault::Unreadable ? EIO : 0;
        return false;
    }
    if (now.st_size != m_nOpenedSize || now.st_mtim.tv_sec != m_nOpenedMtimeSec
        || now.st_mtim.tv_nsec != m_nOpenedMtimeNsec)
        return false;
    struct stat named {};
    if (::stat(m_strPath.c_str(), &named) != 0) {
        if (errno == ENOENT)
            return true;
        error = errno;
        return false;
    }
    return named.st_dev == now.st_dev && named.st_ino == now.st_ino;
}

FileIdentity SourceFile::Identity() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int64_t SourceFile::ReadAt(uint64_t offset, uint8_t* out, size_t n) const
{
    // Offsets pread cannot take lie past any real end of file.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return 0;
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}
