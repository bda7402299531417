#include "dialogs/RunMainWindow.h"
#include "dialogs/AppIcon.h"
#include "dialogs/CTarnwickDlg.h"
#include "dialogs/GuiEngineHost.h"

#include <QApplication>

int RunMainWindow()
{
    // Every window, message boxes included, shows the program's icon.
    QApplication::setWindowIcon(LoadAppIcon());
    InstallGuiEngineHost();
    CTarnwickDlg mainWindow;
    return mainWindow.exec();
}
