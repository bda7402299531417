#pragma once

#include <string>

// Where a repair job reports its two steps and its progress. The dialogs implement it and
// forward each call to their UI thread with a blocking call, so the job waits until the
// window has handled it.
struct ProgressTarget {
    virtual ~ProgressTarget() = default;
    // Sets the bar to 0, repaints the dialog and shows the step label.
    virtual void BeginStep(const std::string& label) = 0;
    // Sets the bar to n (0 to 100).
    virtual void SetPercent(int n) = 0;
};
