#pragma once

#include <string>

#include "repair/EngineHost.h"
#include "repair/RepairJob.h"

// The surroundings of a benchmark's repair jobs: the job's messages on standard error (or
// nowhere, for runs over many damaged files that are expected to fail), every overwrite
// question answered Yes, "/tmp/" as the temporary folder.
class BenchHost final : public EngineHost {
public:
    explicit BenchHost(bool showMessages = true) : m_bShowMessages(showMessages) {}

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string&) override { return true; }
    std::string TempFolder() override { return "/tmp/"; }
    std::tm LocalTime() override { return {}; }

private:
    bool m_bShowMessages;
};

// Settings of a job that saves into folder (ending with "/") and cannot be stopped.
JobSettings SaveInto(const std::string& folder);
