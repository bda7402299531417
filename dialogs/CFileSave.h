#pragma once

// The File Saving dialog: a worker repairs the chosen source files again in save mode, straight
// into the destination folder, while the dialog shows the file, where it goes, the current file's
// progress and the overall progress, with Pause and Stop. One object, g_dlgFileSaving, is run
// modally by each save command.
//
// Files: CFileSave.cpp (dialog, commands, end of the run), CFileSaveWorker.cpp (SaveThreadProc).

#include "dialogs/JobProgressDialog.h"
#include "dialogs/LazyDialog.h"

#include "app/RunLog.h"

#include <QList>
#include <atomic>

class CTransparentStatic2;

class CFileSave : public JobProgressDialog {
    Q_OBJECT
public:
    explicit CFileSave(QWidget* parent = nullptr);
    ~CFileSave() override;

    // Sets the run up afresh, starts its worker and runs the dialog modally.
    int exec() override;

public slots:
    void OnStop();
    void OnPauseResume();

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnJobReturned() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend int SaveThreadProc(CFileSave* dialog);

    void CreateControls();
    void OnInitDialog();
    bool AskWhileHeld(const QString& question);
    void AbortRun();
    void EndOfRun();

    // Worker-side helpers: each crosses to the user-interface thread and waits there.
    void ShowFile(const QString& path, const QString& folder, const QString& number, const QString& count);
    void SetOverall(int n);
    void LayOutCountRow();

    BitmapButton* m_btnStop = nullptr;
    CTransparentStatic2* m_lblFileName = nullptr;
    CTransparentStatic2* m_lblFileNumber = nullptr;
    CTransparentStatic2* m_lblFilePath = nullptr;
    CTransparentStatic2* m_lblFileCount = nullptr;
    QLabel* m_lblSlash = nullptr;
    QProgressBar* m_barOverall = nullptr;

    std::atomic<int> m_bFinished{0};
    bool m_bAborting = false;       // a stop was confirmed: the run ends the program, not in its completion
    QStringList m_saved;            // the files written, under their names in the destination
    QList<NotSavedFile> m_notSaved; // files not written for another reason than a declined overwrite
};

// The worker of a save run; returns 1.
int SaveThreadProc(CFileSave* dialog);

inline LazyDialog<CFileSave> g_dlgFileSaving;
inline int g_bSavePaused = 0;             // Pause holds the job
inline std::atomic<int> g_nSaveNumber{0}; // 1-based number of the file being saved
