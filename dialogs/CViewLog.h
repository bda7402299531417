#pragma once

// The completion dialog: the last window of a Save All. It records the end of the run in the
// activity log, lists the files not saved with their reasons, offers to open the destination
// folder, and its OK cleans the workspace and ends the program.

#include "skin/CSkinnedDialog.h"

#include "app/RunLog.h"

#include <QList>
#include <QStringList>

class BitmapButton;

class CViewLog : public CSkinnedDialog {
    Q_OBJECT
public:
    // notSaved: files of the run that were not written for another reason than a declined
    // overwrite; the dialog and the log then name them instead of claiming success.
    // destination: the folder the run saved into, which Open Folder opens; saved: the files
    // written there, which the dialog counts and the log names.
    explicit CViewLog(const QList<NotSavedFile>& notSaved = {}, const QString& destination = {},
                      const QStringList& saved = {}, QWidget* parent = nullptr);

    // Runs the dialog's initialisation (log lines included), then the dialog modally.
    int exec() override;

public slots:
    void OnOK();
    void OnOpenFolder();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    QString CompletionText() const;
    QString SavedText(int width) const;
    void AddNotSavedList(int top, int height);

    QList<NotSavedFile> m_notSaved;
    QString m_strDestination;
    QStringList m_saved;
    BitmapButton* m_btnOK = nullptr;
    BitmapButton* m_btnOpenFolder = nullptr;
};
