#pragma once

#include <csignal>
#include <sys/resource.h>

// Caps the size of every file this process writes while it lives: a job that regressed into
// output growing with the square of its source then fails at once with a write error, instead
// of filling the disk. Writes beyond the cap fail with EFBIG (SIGXFSZ is ignored meanwhile).
class OutputSizeLimit {
public:
    explicit OutputSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_previous;
        if (capped.rlim_max == RLIM_INFINITY || bytes < capped.rlim_max)
            capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~OutputSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    OutputSizeLimit(const OutputSizeLimit&) = delete;
    OutputSizeLimit& operator=(const OutputSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
};
