#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Process-wide state shared by every window. Plain globals: only the user-interface thread writes
// them, and only while no worker runs. They live until the process ends and are never freed.

// The caption of every window of the program, and the sign that a copy of it is running.
extern const QString g_szAppTitle; // " Dovrel for Adobe PDF"
// The caption of every question and notice of the program's own.
extern const QString g_strMsgCaption; // "Dovrel for Adobe PDF"
// The name of the settings key (the settings file "DovrelPDF.conf", group [DovrelPDF]).
extern const QString g_szRegKey; // "DovrelPDF"
// The name of the user's lock that keeps one copy running, and of the folder through which a
// refused start hands its files to that copy.
extern const QString g_szSingleCopyName; // "Dovrel_Pdf"

// One chosen file of the last Repair, in the order of the main window's rows.
struct FileNode {
    QString strPath;  // full path, as shown in the File Name column
    int bCurrent = 0; // 1 on exactly one node: the file being analysed or previewed
    FileNode* pNext = nullptr;
};

extern QString g_strAppFolder;      // application folder, from "FilePath"; no trailing "/"
extern FileNode* g_pFileList;       // head of the file list of the last Repair
extern int g_nFileCount;            // number of nodes in g_pFileList
extern FileNode* g_pNewFileNode;    // scratch: the node being appended
extern QStringList g_arrWorkFiles;  // workspace copies written for previews, oldest first
extern QString g_strWorkFile;       // the workspace file the cleanup removes (or removed last)
extern QString g_strWorkFolder;     // its folder: the text before its last "/"
extern int g_nLastDeleteResult;     // latest deletion of a workspace file: 0 deleted, -1 failed
extern QString g_strLastPicked;     // last path taken from the Browse file dialog
extern QStringList g_arrStartFiles; // files named on the command line, as absolute paths
extern int g_bClearSelActive;       // 1 while the main window's list holds files: Clear selected and Clear All act
extern QWidget* g_pMainDlg;         // the main window, once it has initialised

// The node of g_pFileList marked current, or nullptr when none is.
FileNode* CurrentFileNode();

// Frees every node of g_pFileList and leaves the list empty. Nothing may point into it any more.
void ReleaseFileList();

// Full path of a picture of the Bmp folder: g_strAppFolder + "/Bmp/" + name.
QString BmpPath(const QString& name);
