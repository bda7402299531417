/*
 * Defines the program's shared globals and the helpers that search and free the linked file list,
 * whose head and count are kept here.
 */
#include "app/AppState.h"

const QString g_szAppTitle = QStringLiteral(" Dovrel for Adobe PDF");
const QString g_strMsgCaption = QStringLiteral("Dovrel for Adobe PDF");
const QString g_szRegKey = QStringLiteral("DovrelPDF");
const QString g_szSingleCopyName = QStringLiteral("Dovrel_Pdf");

QString g_strAppFolder;
FileNode* g_pFileList = nullptr;
int g_nFileCount = 0;
FileNode* g_pNewFileNode = nullptr;
QStringList g_arrWorkFiles;
QString g_strWorkFile;
QString g_strWorkFolder;
int g_nLastDeleteResult = 0;
QString g_strLastPicked;
QStringList g_arrStartFiles;
int g_bClearSelActive = 0;
QWidget* g_pMainDlg = nullptr;

FileNode* CurrentFileNode()
{
    FileNode* node = g_pFileList;
    while (node && !node->bCurrent)
        node = node->pNext;
    return node;
}

void ReleaseFileList()
{
    while (FileNode* node = g_pFileList) {
        // The head moves on before the delete, because the node's pNext can't be read afterwards.
        g_pFileList = node->pNext;
        delete node;
    }
    g_nFileCount = 0;
    // This may still point at a node freed above.
    g_pNewFileNode = nullptr;
}

QString BmpPath(const QString& name)
{
    return g_strAppFolder + "/Bmp/" + name;
}
