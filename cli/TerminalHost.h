#pragma once

#include "CliOptions.h"
#include "engine/EngineHost.h"

// The engine's surroundings on a terminal: messages on standard error (and kept for the
// file's line), the overwrite question answered by the options or asked on the terminal.
class TerminalHost final : public EngineHost {
public:
    explicit TerminalHost(CliOptions::Overwrite overwrite) : m_overwrite(overwrite) {}

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::string TempFolder() override;
    std::tm LocalTime() override;

    // The reason of a job whose existing output was not replaced.
    static const char* const kKeptReason;

    // Why the last job wrote nothing, for its line: its message without the spaces around
    // it, or that the existing file was kept; "" when nothing was said. Cleared for the next.
    std::string TakeFailureReason();

private:
    // The options' answer, or the one typed on the terminal.
    bool Answer(const std::string& text);

    CliOptions::Overwrite m_overwrite;
    std::string m_reason;
};
