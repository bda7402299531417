#include "dialogs/RunMainWindow.h"
#include "app/AppState.h"
#include "dialogs/AppIcon.h"
#include "dialogs/CPreview.h"
#include "dialogs/CTarnwickDlg.h"
#include "dialogs/GuiEngineHost.h"
#include "platform/FileHandOver.h"

#include <QApplication>

int RunMainWindow()
{
    // Every window, message boxes included, shows the program's icon.
    QApplication::setWindowIcon(LoadAppIcon());
    InstallGuiEngineHost();
    // Taking hand-overs before the window (and its splash) shows: a refused start hands its files
    // over as soon as it sees a window of the program. Those of the splash's time wait for the list.
    QStringList waiting = g_arrStartFiles;
    CTarnwickDlg* listing = nullptr;
    HandOverReceiver handOver(g_szSingleCopyName, [&](const QStringList& paths) {
        if (!listing)
            waiting += paths;
        else if (const QStringList listed = listing->AddFiles(paths); g_pPreviewDlg)
            g_pPreviewDlg->JoinFileList(listed);
    });
    CTarnwickDlg mainWindow;
    listing = &mainWindow;
    mainWindow.AddFiles(waiting);
    return mainWindow.exec();
}
