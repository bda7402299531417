#pragma once

#include <string>

#include "repair/ProgressTarget.h"

// The job's steps on standard error: a bar redrawn in place on a terminal, otherwise one
// line per step.
class TerminalProgress final : public ProgressTarget {
public:
    explicit TerminalProgress(bool terminal) : m_bTerminal(terminal) {}

    void BeginStep(const std::string& label) override;
    void SetPercent(int n) override;
    // Ends the bar's line after a job.
    void Finish();

private:
    void Draw(int percent);

    bool m_bTerminal;
    bool m_bDrawn = false;
    std::string m_label;
};
