/*
 * Asks the system for a path's device and inode through one helper, given stat to follow a final
 * symbolic link or lstat to examine the link itself.
 */
#include "core/FileIdentity.h"

#include <sys/stat.h>

namespace {

std::optional<FileIdentity> IdentityOf(const std::string& path, int (*statCall)(const char*, struct stat*))
{
    struct stat st {};
    // Any failure gives nothing, not only a missing file.
    if (statCall(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

} // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path)
{
    return IdentityOf(path, ::stat);
}

std::optional<FileIdentity> IdentityOfEntry(const std::string& path)
{
    return IdentityOf(path, ::lstat);
}
