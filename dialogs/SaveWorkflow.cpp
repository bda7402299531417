#include "dialogs/SaveWorkflow.h"

#include "app/AppState.h"
#include "dialogs/CFileSave.h"
#include "dialogs/CPreview.h"
#include "dialogs/EngineGlobals.h"
#include "platform/LastFolders.h"
#include "platform/MessageBoxes.h"
#include "platform/Pickers.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Runs one save command in the given mode; the save mode is on only while the command runs, so
// a later step of the Preview repairs into a workspace folder again.
void RunSaveCommand(bool current)
{
    g_bSaveMode = 1;
    const QString folder = ChooseDestination();
    if (!folder.isEmpty()) {
        g_strDestFolder = folder.toStdString();
        g_dlgFileSaving->Run(current ? SaveScope::CurrentFile : SaveScope::AllFiles);
    }
    g_bSaveMode = 0;
}

bool HoldsASource(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const FileNode* node = g_pFileList; node; node = node->pNext) {
        if (QFileInfo(node->strPath).canonicalPath() == canonical)
            return true;
    }
    return false;
}

// Where the folder picker opens: the last destination of this run or of an earlier one, else the
// home folder; never a folder of the sources, where nothing can be saved.
QString PickerStartFolder()
{
    const QString candidates[] = {QString::fromStdString(g_strDestFolder), LastFolderOf(LastFolder::Destination),
                                  QDir::homePath(), QDir::rootPath()};
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !HoldsASource(folder))
            return QDir::cleanPath(folder);
    }
    return QDir::rootPath();
}

} // namespace

QString ChooseDestination()
{
    QString folder =
        Pickers().PickFolder(g_pPreviewDlg, QStringLiteral("Select the Destination Path"), PickerStartFolder());
    if (folder.isEmpty())
        return {};
    if (!QFileInfo(folder).isDir()) {
        MessageBoxes().Show(g_pPreviewDlg, QStringLiteral("Saving path doesn't exist, select another path for saving "),
                            g_strMsgCaption, MsgIcon::Information, MsgButtons::Ok);
        return {};
    }
    KeepLastFolder(LastFolder::Destination, QDir::cleanPath(folder));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void SaveCurrentFile()
{
    RunSaveCommand(true);
}

void SaveAllFiles()
{
    RunSaveCommand(false);
}

QString DestinationFolderText()
{
    QString folder = QString::fromStdString(g_strDestFolder);
    if (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    return folder;
}
