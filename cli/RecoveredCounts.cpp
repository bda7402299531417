#include "RecoveredCounts.h"

std::string RecoveredCounts(uint64_t pages, uint64_t streamsMended)
{
    return " (" + std::to_string(pages) + (pages == 1 ? " page, " : " pages, ") + std::to_string(streamsMended)
           + (streamsMended == 1 ? " stream mended)" : " streams mended)");
}
