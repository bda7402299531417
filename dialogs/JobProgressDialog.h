#pragma once

// What the Analysis and File Saving dialogs share: both run a repair job on a worker thread and
// show its current step with a Pause/Resume button. The job's progress calls come from the
// worker; each is handled on the user-interface thread while the worker waits.

#include "repair/ProgressTarget.h"
#include "skin/CSkinnedDialog.h"

#include <atomic>
#include <thread>

class BitmapButton;
class QLabel;
class QProgressBar;

class JobProgressDialog : public CSkinnedDialog, public ProgressTarget {
    Q_OBJECT

public:
    using CSkinnedDialog::CSkinnedDialog;

    // ProgressTarget: a new step starts its bar from 0 under the step's name.
    void BeginStep(const std::string& label) override;
    void SetPercent(int n) override;

protected:
    // Starts the worker that runs the job (std::system_error when no thread can start). The
    // worker calls JobReturned() as its last step.
    template <typename Work> void StartWorker(Work work)
    {
        JoinWorker();
        m_bJobReturned = false;
        m_worker = std::thread(std::move(work));
    }
    // On the worker: the job has returned; the dialog acts on it through a call posted to its
    // user-interface thread, which repaints and then calls OnJobReturned().
    void JobReturned();
    // Waits until the worker has returned. Its calls to this thread are handled meanwhile (a
    // plain blocking wait could meet one of them and never end), but no user input, and
    // OnJobReturned() is not called from inside the wait.
    void WaitForWorker();
    void JoinWorker();
    bool WaitingForWorker() const { return m_bWaitingForWorker; }
    // Acts on the returned job: the subclass ends its run. Called after the repaint that shows
    // the job's last state, and also for a window that cannot paint now (minimised, or unmapped
    // by its window manager), which would otherwise wait for that paint as long as it stays so.
    virtual void OnJobReturned() = 0;

    // The Pause button's caption, picture and tooltip: "Resume" while paused, else "Pause".
    void SetPauseLook(bool paused);

    // Created by the dialog; the job's calls above act on them.
    BitmapButton* m_btnPause = nullptr;
    QLabel* m_lblStep = nullptr;
    QProgressBar* m_barStep = nullptr;

private:
    std::thread m_worker;
    std::atomic<bool> m_bJobReturned{false};
    bool m_bWaitingForWorker = false;
};
