#pragma once

// The Analysis dialog: runs one repair job on the current file of the file list on a worker
// thread, shows the job's step and progress, and offers Pause/Resume, Stop and Exit. It closes
// itself when the job returns: exec() gives QDialog::Accepted when the job returned 1 or the
// user stopped it, QDialog::Rejected when the job returned 0. One object, g_dlgAnalysis, is run
// again for every file.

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
    void OnPauseResume();
    // The dialog's Cancel command (close box, Alt+F4): the same question as Stop.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend int AnalysisThreadProc(CProgressBar* dialog);

    void CreateControls();
    void OnInitDialog();
    bool AskWhileHeld(const QString& question);
    void LiftHoldUnlessPaused();
    void OnEscape();
    void EndDialog(int endCode);
    void OnJobReturned() override;
    void ActOnFinishedJob();

    BitmapButton* m_btnStop = nullptr;

    std::atomic<int> m_bResult{0};
    std::atomic<int> m_bFinished{0};
    bool m_bQuestionUp = false;
};

// The worker of one showing: runs the current file, then tells the dialog it has finished.
int AnalysisThreadProc(CProgressBar* dialog);

// Runs the engine on the file of the node marked current; 1 when it wrote its output, else 0.
// With no node marked current, 0.
int RunCurrentFile();

inline LazyDialog<CProgressBar> g_dlgAnalysis;
inline int g_bAnalysisPaused = 0; // Pause holds the job; user-interface thread only
