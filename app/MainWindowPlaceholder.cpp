// Stands in for the main window until the real one exists; delete this file when it lands.
#include "app/AppState.h"
#include "app/MainWindowSlot.h"

#include <QDialog>

int RunMainWindow()
{
    QDialog window;
    window.setWindowTitle(g_szAppTitle);
    window.resize(400, 300);
    return window.exec();
}
