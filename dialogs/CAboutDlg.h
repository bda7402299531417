#pragma once

// The About box and the help: the two services both main windows offer.

#include "skin/CSkinnedDialog.h"

class CURLLinkButton;

class CAboutDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

private:
    void CreateControls();
    void OnInitDialog();
    void OpenLink(CURLLinkButton* link, const QString& target);
};

// Builds the About box owned by owner, runs it modally and destroys it.
void ShowAboutBox(QWidget* owner);

// Shows the help in our own viewer (dovrel-help of the application folder); when its window
// (kHelpWindowCaption, dialogs/HelpViewer.h) is already open, brings that one to the front
// instead. Failures are silent.
void ShowHelpFile();
