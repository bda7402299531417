#include "app/MainWindowSlot.h"
#include "dialogs/CTarnwickDlg.h"
#include "dialogs/GuiEngineHost.h"

int RunMainWindow()
{
    InstallGuiEngineHost();
    CTarnwickDlg mainWindow;
    return mainWindow.exec();
}
