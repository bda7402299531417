#pragma once

#include <cstdint>

#include "core/SourceReader.h"
#include "repair/StopRequests.h"

struct ProgressTarget;

// What the stages of one job share: the job's reader of the source, the progress shown (the
// step and the percent of the source done) and the check points. Each job has a fresh one.
class JobContext {
public:
    // progress: none when null; bSaveMode chooses the steps' labels.
    JobContext(SourceReader& source, ProgressTarget* progress, bool bSaveMode, StopRequests stop);

    SourceReader& Source() { return m_source; }
    // Step 1 (the scan) or 2 (the copy) begins: the target shows its label, and 0.
    void BeginStep(int step);
    // `done` bytes of the source's length; a percent above `ceiling` shows as 100.
    void ReportPercent(uint64_t done, uint64_t ceiling);
    // Waits while the job is held; throws JobAbort (EndRequested) when it is to end.
    void CheckPoint() const { m_stop.CheckPoint(); }

private:
    SourceReader& m_source;
    ProgressTarget* const m_pProgress;
    const bool m_bSaveMode;
    const StopRequests m_stop;
    int m_nLastPercent = -1;
    // The value the last report was asked for, sent or held back.
    int m_nLastAskedPercent = -1;
    // When the last step or percent went to the progress target (JobClockMs).
    int64_t m_nLastReportMs = 0;
};
