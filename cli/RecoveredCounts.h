#pragma once

#include <cstdint>
#include <string>

// What a repair recovered, for the file's line: " (12 pages, 0 streams mended)".
std::string RecoveredCounts(uint64_t pages, uint64_t streamsMended);
