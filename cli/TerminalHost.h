#pragma once

#include "CliOptions.h"
#include "repair/EngineHost.h"

// The engine's surroundings on a terminal: the overwrite question answered by the options or
// asked on the terminal. The job's messages are left to the file's line.
class TerminalHost final : public EngineHost {
public:
    explicit TerminalHost(CliOptions::Overwrite overwrite) : m_overwrite(overwrite) {}

    void ShowMessage(const std::string& text) override;
    // The options' answer, or the one typed on the terminal.
    bool AskYesNo(const std::string& text) override;
    std::string TempFolder() override;
    std::tm LocalTime() override;

private:
    CliOptions::Overwrite m_overwrite;
};
