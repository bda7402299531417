#pragma once

#include <cstdint>
#include <string>

// What a repair recovered, for the file's line: " (12 pages, 0 streams mended)", and where
// the job rebuilt pages from their content, kept pages whose content was lost, found damaged
// bytes of streams again or stood in for lost fonts, also that: " (12 pages, 9 rebuilt from
// content, 3 pages lost their content, 2 streams mended, 2 bytes found again, 3 fonts replaced)".
std::string RecoveredCounts(uint64_t pages, uint64_t fromContent, uint64_t lostContent, uint64_t streamsMended,
                            uint64_t bytesFound, uint64_t fontsReplaced);
