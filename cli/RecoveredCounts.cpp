#include "RecoveredCounts.h"

std::string RecoveredCounts(uint64_t pages, uint64_t fromContent, uint64_t lostContent, uint64_t streamsMended,
                            uint64_t bytesFound, uint64_t fontsReplaced)
{
    std::string text = " (" + std::to_string(pages) + (pages == 1 ? " page, " : " pages, ");
    if (fromContent > 0)
        text += std::to_string(fromContent) + " rebuilt from content, ";
    if (lostContent > 0)
        text += std::to_string(lostContent)
                + (lostContent == 1 ? " page lost its content, " : " pages lost their content, ");
    text += std::to_string(streamsMended) + (streamsMended == 1 ? " stream mended" : " streams mended");
    if (bytesFound > 0)
        text += ", " + std::to_string(bytesFound) + (bytesFound == 1 ? " byte found again" : " bytes found again");
    if (fontsReplaced > 0)
        text += ", " + std::to_string(fontsReplaced) + (fontsReplaced == 1 ? " font replaced" : " fonts replaced");
    return text + ")";
}
