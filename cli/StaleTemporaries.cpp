#include "StaleTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kNamePartLimit = 200; // as engine/core/OutputFile.cpp cuts the name
constexpr std::string_view kSuffix = ".part";

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the entry when it is a stale temporary file; the lock taken on it keeps a repair
// from taking it meanwhile.
bool RemoveIfStale(int folderFd, const char* name, const timespec& runStart)
{
    // Only a regular file is opened at all: opening a device can have effects of its own.
    struct stat entry {};
    if (::fstatat(folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode))
        return false;
    int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && Before(st.st_mtim, runStart)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name.
        struct stat now {};
        if (::fstatat(folderFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino
            && now.st_dev == st.st_dev)
            removed = ::unlinkat(folderFd, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

bool IsTemporaryName(std::string_view name)
{
    // "." NAME "." six characters ".part"
    const size_t fixed = 1 + 1 + 6 + kSuffix.size();
    if (name.size() <= fixed || name.size() > fixed + kNamePartLimit || name.front() != '.'
        || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::string_view random = name.substr(name.size() - kSuffix.size() - 6, 6);
    for (char c : random)
        if (!IsLetterOrDigit(c))
            return false;
    return name[name.size() - kSuffix.size() - 7] == '.';
}

size_t RemoveStaleTemporaries(const std::string& folder, const timespec& runStart)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryName(entry->d_name) && RemoveIfStale(::dirfd(dir), entry->d_name, runStart))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
