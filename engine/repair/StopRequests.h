#pragma once

#include <atomic>

class JobControl;

// What may end a job's work before it is done: the hold and end requests of the job's control
// (none when null), and the flag the copy raises when it ended before the page order beside it.
struct StopRequests {
    JobControl* pJobControl = nullptr;
    const std::atomic<bool>* pStopPageOrder = nullptr;

    // Waits while the control holds the job; throws JobAbort (EndRequested) when either asks
    // for an end.
    void CheckPoint() const;
};
