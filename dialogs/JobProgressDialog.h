#pragma once

// What the Analysis and File Saving dialogs share: both run a repair job on a worker thread and
// show its current step with a Pause/Resume button, ask their questions with the job held, and
// end their run once the job has returned. The job's progress calls come from the worker; each
// is handled on the user-interface thread while the worker waits.

#include "repair/ProgressTarget.h"
#include "skin/CSkinnedDialog.h"

#include <QString>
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

    // Pause holds the job until Resume.
    bool Paused() const { return m_bPaused; }

public slots:
    // Pause holds the job; Resume lets it go on, unless a question is up, which holds it still.
    void OnPauseResume();

protected:
    // A new run: not paused, no hold or end request left of the last one, the Pause look.
    void BeginRun();
    // Starts the worker that runs the job (std::system_error when no thread can start). The
    // worker calls JobReturned() as its last step.
    template <typename Work> void StartWorker(Work work)
    {
        JoinWorker();
        m_bJobReturned = false;
        m_bFinished = 0;
        m_worker = std::thread(std::move(work));
    }
    // On the worker: the job has returned; the dialog acts on it through a call posted to its
    // user-interface thread, which repaints and then acts (see OnJobReturned()).
    void JobReturned();
    // For a run whose worker could not start: it ends as if its job had returned.
    void EndWithoutWorker();
    // Waits until the worker has returned. Its calls to this thread are handled meanwhile (a
    // plain blocking wait could meet one of them and never end), but no user input, and
    // OnJobReturned() is not called from inside the wait.
    void WaitForWorker();
    void JoinWorker();
    // Ends the job at its next check point and waits for its worker; the run's end is then the
    // caller's, not OnJobReturned()'s.
    void EndJob();
    // Asks a Yes/No question with the job held, so it waits at its next check point. No lets
    // the job go on again unless Pause holds it. True for Yes.
    bool AskWhileHeld(const QString& question);

    // The label that tells whether the job runs or is paused, and its two texts.
    void SetStateTexts(QLabel* label, const QString& running, const QString& paused);

    // Acts on a returned job after the paint that shows its last state.
    void paintEvent(QPaintEvent* event) override;
    // The subclass ends its run. Called once per returned job, right after the repaint that
    // shows its last state (never inside a paint: the end opens boxes and dialogs), and also for
    // a window that cannot paint now (minimised, or unmapped by its window manager), which
    // would otherwise wait for that paint as long as it stays so.
    virtual void OnJobReturned() = 0;

    // Created by the dialog; the job's calls above act on them.
    BitmapButton* m_btnPause = nullptr;
    QLabel* m_lblStep = nullptr;
    QProgressBar* m_barStep = nullptr;

private:
    void ActOnReturnedJob();
    void ShowPaused(bool paused);

    std::thread m_worker;
    std::atomic<bool> m_bJobReturned{false};
    std::atomic<int> m_bFinished{0}; // the job returned and its end is not acted on yet
    bool m_bWaitingForWorker = false;
    bool m_bPaused = false; // user-interface thread only
    bool m_bQuestionUp = false;
    QLabel* m_lblState = nullptr;
    QString m_strRunning;
    QString m_strPaused;
};
