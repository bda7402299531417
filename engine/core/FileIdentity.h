#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Which file a path or an open file is: device and inode. Two names of one file (hard links,
// "a/../a") have the same identity.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what the path names now; nothing when it does not exist.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);
// The identity of the name itself: a symbolic link is not followed.
std::optional<FileIdentity> IdentityOfEntry(const std::string& path);
