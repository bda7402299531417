#pragma once

// The File Saving dialog: a worker repairs the chosen source files again in save mode, straight
// into the destination folder, while the dialog shows the file, where it goes, the current file's
// progress and the overall progress, whether the run goes on, is paused or has saved its files,
// with Pause and Stop. Once the files are saved, the run's final wait lets the full bars be seen;
// Stop, Close and Escape then end the wait, as its end would, with nothing to abort. One object,
// g_dlgFileSaving, is run modally by each save command.
//
// Files: CFileSave.cpp (dialog, commands, end of the run), CFileSaveWorker.cpp (SaveThreadProc).

#include "dialogs/JobProgressDialog.h"
#include "dialogs/LazyDialog.h"

#include "app/RunLog.h"

#include <QList>

class CTransparentStatic2;

// What a save run saves: the current file, after which the dialog closes back to the Preview, or
// every file of the list, after which the program ends.
enum class SaveScope { CurrentFile, AllFiles };

class CFileSave : public JobProgressDialog {
    Q_OBJECT
public:
    explicit CFileSave(QWidget* parent = nullptr);
    ~CFileSave() override;

    // Sets the run up afresh, starts its worker and runs the dialog modally.
    int Run(SaveScope scope);

public slots:
    void OnStop();

protected:
    // Every run ends here (see CFileSave.cpp).
    void OnJobReturned() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend int SaveThreadProc(CFileSave* dialog);

    void CreateControls();
    void OnInitDialog();
    // Stop, Close and Escape: the question, then the end of the program; in the final wait, the
    // end of the wait without a question.
    void AskToAbort(const QString& question);
    void AbortRun();

    // Worker-side helpers: each crosses to the user-interface thread and waits there.
    void ShowFile(const QString& path, const QString& folder, const QString& number, const QString& count);
    void SetOverall(int n);
    // The files are saved, written of count: the overall bar is full and the final wait begins.
    void ShowSaved(int written, int count);
    void LayOutCountRow();

    BitmapButton* m_btnStop = nullptr;
    CTransparentStatic2* m_lblFileName = nullptr;
    CTransparentStatic2* m_lblFileNumber = nullptr;
    CTransparentStatic2* m_lblFilePath = nullptr;
    CTransparentStatic2* m_lblFileCount = nullptr;
    QLabel* m_lblSlash = nullptr;
    QProgressBar* m_barOverall = nullptr;

    QLabel* m_lblState = nullptr;
    SaveScope m_scope = SaveScope::CurrentFile; // of the run; set before its worker starts
    bool m_bSaved = false;                      // the files are saved: the final wait runs; user-interface thread only
    QStringList m_saved;                        // the files written, under their names in the destination
    QList<NotSavedFile> m_notSaved;             // files not written for another reason than a declined overwrite
};

// The worker of a save run; returns 1.
int SaveThreadProc(CFileSave* dialog);

inline LazyDialog<CFileSave> g_dlgFileSaving;
