#pragma once

#include <cstddef>
#include <string>

// Small sources that a repair without bounds makes far larger, in memory or on the disk.

// A page, then `streams` object streams that each hold one array (of object number 100, 101,
// ...) of about `objectBytes` bytes of "0 ": some 4 KB of source for each 4 MB of array.
std::string ManyObjectStreamsSource(int streams, size_t objectBytes);

// A page, alone, under the highest object number readers accept (8388607).
std::string HighestNumberSource();
