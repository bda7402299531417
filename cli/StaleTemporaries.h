#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// Whether name is one this program gives an output while it is written: a dot, a name of 1 to
// 200 bytes, a dot, six letters or digits and ".part" (engine/core/OutputFile.h).
bool IsTemporaryName(std::string_view name);

// Removes from folder the temporary files that runs ended before their end (SIGKILL, a
// crash, the machine going down) left there: regular files of that naming, owned by this user,
// last written before runStart, and held by no repair (a repair locks its temporary file
// while it writes it). Returns how many were removed.
size_t RemoveStaleTemporaries(const std::string& folder, const timespec& runStart);
