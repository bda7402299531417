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

// Opens the help unless its window (kHelpWindowCaption, dialogs/HelpViewer.h) is already open: the help document through the desktop (by
// its bare name on the search path, then by its full name in the application folder), else in
// our own viewer. Failures are silent.
void ShowHelpFile();
