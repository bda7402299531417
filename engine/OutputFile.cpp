#include "engine/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/JobAbort.h"

namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
}

OutputFile::~OutputFile()
{
    Close();
}

bool OutputFile::Create(const std::string& path, const FileIdentity& source)
{
    Close();
    // Not truncated at open: what is there must first be known not to be the source.
    // O_NOFOLLOW: a planted symbolic link never redirects the output elsewhere.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && !(FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} == source)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        // A new file is not truncated: on some file systems a truncation makes close() wait
        // for the whole output to reach the disk.
        && (st.st_size == 0 || ::ftruncate(fd, 0) == 0);
    if (!usable) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_nPosition = 0;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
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
                    throw JobAbort{JobAbort::DestinationNotWritten};
                done += static_cast<size_t>(put);
            }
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
            throw JobAbort{JobAbort::DestinationNotWritten};
        }
        done += static_cast<size_t>(put);
    }
    m_buffer.clear();
}

bool OutputFile::Close()
{
    if (m_fd < 0)
        return true;
    bool ok = true;
    try {
        Flush();
    } catch (const JobAbort&) {
        ok = false;
    }
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    m_buffer = {};
    return ok;
}
