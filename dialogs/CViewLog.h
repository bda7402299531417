#pragma once

// The completion dialog: the last window of a save run that wrote its last file. It records the
// end of the run in the activity log, and its OK cleans the workspace and ends the program.

#include "skin/CSkinnedDialog.h"

#include <QStringList>

class BitmapButton;

class CViewLog : public CSkinnedDialog {
    Q_OBJECT
public:
    // notSaved: files of the run that were not written for another reason than a declined
    // overwrite; the dialog and the log then say so instead of claiming success.
    explicit CViewLog(const QStringList& notSaved = {}, QWidget* parent = nullptr);

    // Runs the dialog's initialisation (log lines included), then the dialog modally.
    int exec() override;

public slots:
    void OnOK();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void WriteCompletionLog();
    QString CompletionText() const;

    QStringList m_notSaved;
    BitmapButton* m_btnOK = nullptr;
};
