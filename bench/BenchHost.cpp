/*
 * Prints engine messages to standard error if enabled, and fills job settings for saving into a
 * folder.
 */
#include "BenchHost.h"

#include <iostream>

void BenchHost::ShowMessage(const std::string& text)
{
    if (m_bShowMessages)
        std::cerr << "engine:" << text << "\n";
}

JobSettings SaveInto(const std::string& folder)
{
    JobSettings settings;
    settings.bSaveMode = true;
    settings.strDestFolder = folder;
    return settings;
}
