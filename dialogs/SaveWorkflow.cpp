#include "dialogs/SaveWorkflow.h"

#include "app/AppState.h"
#include "dialogs/CFileSave.h"
#include "dialogs/CPreview.h"
#include "dialogs/EngineGlobals.h"
#include "platform/LastFolders.h"
#include "platform/MessageBoxes.h"
#include "platform/Pickers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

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

// Whether `folder` lies in one of the kernel's own file systems (/proc, /sys, /dev): nothing can
// be saved there, and listing them can block (a read of /proc/kmsg waits for the kernel).
bool IsKernelFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const char* top : {"/proc", "/sys", "/dev"}) {
        if (canonical == QLatin1String(top) || canonical.startsWith(QLatin1String(top) + u'/'))
            return true;
    }
    return false;
}

// Where the folder picker opens: the last destination of this run or of an earlier one, else the
// home folder; never a folder of the sources, where nothing can be saved, nor one of the kernel's.
QString PickerStartFolder()
{
    const QString candidates[] = {QString::fromStdString(g_strDestFolder), LastFolderOf(LastFolder::Destination),
                                  QDir::homePath(), QDir::rootPath()};
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !HoldsASource(folder) && !IsKernelFolder(folder))
            return QDir::cleanPath(folder);
    }
    return QDir::rootPath();
}

// The destination, kept for the next save, ending with "/".
QString ChosenFolder(QString folder)
{
    KeepLastFolder(LastFolder::Destination, QDir::cleanPath(folder));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool CreationWanted(const QString& folder)
{
    const QString question = QStringLiteral("The folder %1 does not exist.\nDo you want to create it?").arg(folder);
    return MessageBoxes().Show(g_pPreviewDlg, question, g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo)
           == MsgResult::Yes;
}

// Makes the folder and those above it; a folder the system refuses to make is told with its reason.
bool CreateFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).constData(), error);
    if (!error)
        return true;
    MessageBoxes().Show(
        g_pPreviewDlg,
        QStringLiteral("The folder %1 could not be created:\n%2").arg(folder, QString::fromLocal8Bit(error.message())),
        g_strMsgCaption, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

} // namespace

QString ChooseDestination()
{
    const QString folder =
        Pickers().PickFolder(g_pPreviewDlg, QStringLiteral("Select the Destination Path"), PickerStartFolder());
    if (folder.isEmpty())
        return {};
    // A folder typed into the picker that is not there yet is offered to be made.
    if (!QFileInfo::exists(folder))
        return CreationWanted(folder) && CreateFolder(folder) ? ChosenFolder(folder) : QString();
    if (!QFileInfo(folder).isDir()) {
        MessageBoxes().Show(g_pPreviewDlg, QStringLiteral("Saving path doesn't exist, select another path for saving "),
                            g_strMsgCaption, MsgIcon::Information, MsgButtons::Ok);
        return {};
    }
    return ChosenFolder(folder);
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
