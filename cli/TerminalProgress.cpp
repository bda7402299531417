/*
 * Shows a step's label and percentage on standard error, keeping to one line until Finish ends it.
 */
#include "TerminalProgress.h"

#include <cstdio>

namespace {
constexpr int kBarWidth = 30;
}

void TerminalProgress::BeginStep(const std::string& label)
{
    m_label = label;
    if (m_bTerminal)
        Draw(0);
    else
        std::fprintf(stderr, "%s\n", label.c_str());
}

void TerminalProgress::SetPercent(int n)
{
    if (m_bTerminal)
        Draw(n);
}

void TerminalProgress::Draw(int percent)
{
    // The division rounds down, so 99 fills 29 of 30 places. percent has to stay within 0 to 100,
    // since a negative count would become a huge size_t.
    int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '-');
    // \r and erase-to-end redraw the same line.
    std::fprintf(stderr, "\r%s [%s] %3d%%\x1b[K", m_label.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    m_bDrawn = true;
}

void TerminalProgress::Finish()
{
    if (m_bDrawn)
        std::fputc('\n', stderr);
    m_bDrawn = false;
}
