#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowLookup.h"

namespace {

const QString kHelpFileName = QStringLiteral("Dovrel for Adobe PDF.html");
// The help document lives in this folder of the application folder.
const QString kHelpSubfolder = QStringLiteral("help");
// Our help viewer, in the application folder. The help is never handed to the desktop's opener:
// that may show the raw HTML in an editor, and its window cannot be found by our caption.
const QString kHelpViewer = QStringLiteral("dovrel-help");

} // namespace

namespace {

// Brings the viewer window of that caption forward, or starts the viewer with these parameters.
void ShowInViewer(const QString& caption, const QString& parameters)
{
    if (BringTopLevelWindowForward(caption))
        return;
    const QString appFolder = GetRegString(g_szRegKey, QStringLiteral("FilePath"));
    ShellOpen(appFolder + '/' + kHelpViewer, parameters);
}

} // namespace

void ShowHelpFile()
{
    const QString appFolder = GetRegString(g_szRegKey, QStringLiteral("FilePath"));
    // The viewer shows its own message, under the same caption, when the document is missing.
    ShowInViewer(kHelpWindowCaption, appFolder + '/' + kHelpSubfolder + '/' + kHelpFileName);
}

void ShowActivityLog()
{
    // An open log window follows the file by itself.
    ShowInViewer(kLogWindowCaption, kLogViewerSwitch + ' ' + ActivityLogPath());
}
