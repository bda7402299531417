#pragma once

// The Analysis dialog: runs one repair job on the current file of the file list on a worker
// thread, names that file, shows the job's step and progress (and that it is paused, while it
// is), and offers Pause/Resume, Stop and Exit. It closes itself when the job returns: exec()
// gives QDialog::Accepted when the job returned 1 or the user stopped it, QDialog::Rejected when
// the job returned 0. One object, g_dlgAnalysis, is run again for every file.

#include "dialogs/JobProgressDialog.h"
#include "dialogs/LazyDialog.h"

#include <QString>
#include <atomic>

class CProgressBar : public JobProgressDialog {
    Q_OBJECT

public:
    explicit CProgressBar(QWidget* parent = nullptr);
    ~CProgressBar() override;

    // Sets the showing up afresh, starts the worker and runs the dialog modally.
    int exec() override;

public slots:
    void OnStop();
    // The dialog's Cancel command (close box, Alt+F4): the same question as Stop.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend int AnalysisThreadProc(CProgressBar* dialog);

    void CreateControls();
    void OnInitDialog();
    void OnEscape();
    void OnJobReturned() override;

    BitmapButton* m_btnStop = nullptr;
    QLabel* m_lblFileName = nullptr;

    std::atomic<int> m_bResult{0};
};

// The worker of one showing: runs the current file, then tells the dialog it has finished.
int AnalysisThreadProc(CProgressBar* dialog);

// Runs the engine on the file of the node marked current; 1 when it wrote its output, else 0.
// With no node marked current, 0.
int RunCurrentFile();

inline LazyDialog<CProgressBar> g_dlgAnalysis;
