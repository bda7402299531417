#include "app/AppState.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowLookup.h"

#include <QDir>

namespace {

const QString kHelpFileName = QStringLiteral("Dovrel for Adobe PDF.html");
// The help document lives in this folder of the application folder.
const QString kHelpSubfolder = QStringLiteral("help");
// Our help viewer, in the application folder: the last resort when the desktop cannot open the
// document. It captions its window with the document's title, kHelpWindowCaption.
const QString kHelpViewer = QStringLiteral("dovrel-help");
// Room of the search-path text, terminating zero included.
constexpr qsizetype kPathCapacity = 2048;

// Adds the help folder to this process's search path, so a bare help file name resolves.
// The entry is appended behind a separator but not followed by one: on this platform an empty
// entry (a trailing separator) would put the current folder on the search path.
void ExtendSearchPath(const QString& helpFolder)
{
    if (!qEnvironmentVariableIsSet("PATH"))
        return;
    const QString path = qEnvironmentVariable("PATH");
    if (path.size() >= kPathCapacity)
        return;
    const QString extended = path + QDir::listSeparator() + helpFolder;
    if (extended.size() < kPathCapacity)
        qputenv("PATH", extended.toLocal8Bit());
}

}  // namespace

void ShowHelpFile()
{
    if (TopLevelWindowExists(kHelpWindowCaption))
        return;
    const QString appFolder = GetRegString(g_szRegKey, QStringLiteral("FilePath"));
    const QString helpFolder = appFolder + '/' + kHelpSubfolder;
    ExtendSearchPath(helpFolder);
    if (ShellOpen(kHelpFileName))
        return;
    const QString fullName = helpFolder + '/' + kHelpFileName;
    if (ShellOpen(fullName))
        return;
    ShellOpen(appFolder + '/' + kHelpViewer, fullName);  // the viewer reports a missing file itself
}
