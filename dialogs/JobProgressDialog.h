#pragma once

// What the Analysis and File Saving dialogs share: both run a repair job on a worker thread and
// show its current step with a Pause/Resume button. The job's progress calls come from the
// worker; each is handled on the user-interface thread while the worker waits.

#include "engine/ProgressTarget.h"
#include "skin/CSkinnedDialog.h"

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
    // The Pause button's caption, picture and tooltip: "Resume" while paused, else "Pause".
    void SetPauseLook(bool paused);

    // Created by the dialog; the job's calls above act on them.
    BitmapButton* m_btnPause = nullptr;
    QLabel* m_lblStep = nullptr;
    QProgressBar* m_barStep = nullptr;
};
