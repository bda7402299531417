#pragma once

#include <functional>
#include <string_view>

// Writes all of text to fd, however many writes it takes. A write that a signal cuts short goes
// on after interrupted() (the caller's chance to act on the signal). False when the system
// refuses the rest (a closed pipe, a full disk).
bool WriteWhole(int fd, std::string_view text, const std::function<void()>& interrupted = {});
