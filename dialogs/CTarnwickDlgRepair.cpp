// Repair: the shared file list, its lines in the activity log, the Analysis run of the first file
// and the Preview.

#include "dialogs/CTarnwickDlg.h"

#include "app/AppState.h"
#include "app/RunLog.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/CPreview.h"
#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "platform/FileOps.h"

void CTarnwickDlg::OnRepair()
{
    LeaveOutVanishedFiles();
    BuildFileList();
    if (!g_pFileList) {
        Inform(QStringLiteral("No file selected, Kindly select a file."));
        return;
    }
    const int endCode = g_dlgAnalysis->exec();
    if (g_bRepairDone == 0) {
        show();
        return;
    }
    if (endCode == QDialog::Accepted)
        RunPreview();
}

// Starts a new shared file list from the rows, the first file current, and logs the run's first
// line and one numbered line per row. The list of the last Repair is freed: nothing may still point into it.
void CTarnwickDlg::BuildFileList()
{
    const QStringList paths = ListedFiles();
    ReleaseFileList();
    g_nFileCount = static_cast<int>(paths.size());
    if (g_nFileCount > 0)
        LogRunStart(g_nFileCount == 1 ? QStringLiteral("Repair of 1 file")
                                      : QStringLiteral("Repair of %1 files").arg(g_nFileCount));
    FileNode** tail = &g_pFileList;
    for (int k = 1; k <= paths.size(); ++k) {
        g_pNewFileNode = new FileNode{paths[k - 1], k == 1 ? 1 : 0, nullptr};
        *tail = g_pNewFileNode;
        tail = &g_pNewFileNode->pNext;
        LogFileLine(QString::number(k) + QStringLiteral("-   "), paths[k - 1]);
    }
}

void CTarnwickDlg::RunPreview()
{
    // Steps aside for the Preview, which opens where the user left this window; its own run goes
    // on, so the user comes back to it, in the same place (a window manager would place a window
    // shown again as it likes).
    const QPoint place = pos();
    HideKeepingRun();
    {
        // The viewers go with the window, so the copies they showed are let go before the cleanup.
        CPreview preview;
        preview.move(place);
        preview.exec();
    }
    CleanupWorkspace(CleanupForm::Repair);
    move(place);
    show();
}
