/*
 * Tells files apart by device and inode, following symbolic links; a failed stat gives nullopt.
 */
#include "engine/FileIdentity.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOfPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}
