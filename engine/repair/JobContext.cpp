#include "repair/JobContext.h"
#include "core/JobAbort.h"
#include "core/JobClock.h"
#include "core/JobControl.h"
#include "repair/PDF_Repair.h"
#include "repair/ProgressTarget.h"
#include "repair/StopRequests.h"

namespace {
constexpr int64_t kReportIntervalMs = 33;
} // namespace

JobContext::JobContext(SourceReader& source, ProgressTarget* progress, bool bSaveMode, StopRequests stop)
    : m_source(source), m_pProgress(progress), m_bSaveMode(bSaveMode), m_stop(stop)
{
}

void JobContext::BeginStep(int step)
{
    static const char* const kAnalysisLabels[] = {" Step 1 / 2 ", " Step 2 / 2 "};
    static const char* const kSaveLabels[] = {"( Step 1 / 2 )", "( Step 2 / 2 )"};
    // The target shows 0 after BeginStep.
    m_nLastPercent = 0;
    m_nLastAskedPercent = 0;
    m_nLastReportMs = JobClockMs();
    if (ProgressTarget* target = m_pProgress)
        target->BeginStep(m_bSaveMode ? kSaveLabels[step - 1] : kAnalysisLabels[step - 1]);
}

void JobContext::ReportPercent(uint64_t done, uint64_t ceiling)
{
    const uint64_t length = m_source.Length();
    uint64_t percent = length ? done * 100 / length : 100;
    if (percent < 1)
        percent = 1;
    if (percent > ceiling)
        percent = 100;
    // Each report is a blocking call into the UI thread, which may repaint: an unchanged value
    // is not sent again, and a changed one at most about 30 times a second, except the full bar.
    // Nor does the bar go back: the copy of a large object follows its check, which has shown
    // the object as read.
    if (static_cast<int>(percent) <= m_nLastPercent)
        return;
    // A value held back by the interval is not weighed again: the clock is read once per
    // value, not once per call (the scan asks every few hundred bytes).
    if (static_cast<int>(percent) == m_nLastAskedPercent)
        return;
    m_nLastAskedPercent = static_cast<int>(percent);
    const int64_t now = JobClockMs();
    if (percent != 100 && now - m_nLastReportMs < kReportIntervalMs)
        return;
    m_nLastReportMs = now;
    m_nLastPercent = static_cast<int>(percent);
    if (ProgressTarget* target = m_pProgress)
        target->SetPercent(m_nLastPercent);
}

void StopRequests::CheckPoint() const
{
    if (pJobControl && pJobControl->CheckPoint())
        throw JobAbort{JobAbort::EndRequested};
    if (pStopPageOrder && pStopPageOrder->load(std::memory_order_relaxed))
        throw JobAbort{JobAbort::EndRequested};
}

void PDF_Repair::CheckPoint()
{
    StopRequests{m_settings.pJobControl, &m_bStopPageOrder}.CheckPoint();
}

void PDF_Repair::BeginStep(int step)
{
    m_job->BeginStep(step);
}

void PDF_Repair::ReportPercent(uint64_t done, uint64_t ceiling)
{
    m_job->ReportPercent(done, ceiling);
}
