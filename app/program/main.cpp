#include "app/CTarnwickApp.h"
#include "dialogs/RunMainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A running copy is recognised by its X window caption, so the windows must be X windows,
    // also on a Wayland desktop that offers X (unless a platform was chosen explicitly).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    CTarnwickApp theApp(RunMainWindow);
    theApp.InitInstance();
    return 0;
}
