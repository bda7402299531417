#include "app/CTarnwickApp.h"

#include "app/AppState.h"
#include "app/AutomationServer.h"
#include "app/CommandLineSwitches.h"
#include "app/MainWindowSlot.h"
#include "platform/MessageBoxes.h"
#include "platform/Settings.h"
#include "platform/WindowLookup.h"

#include <QCoreApplication>

void CTarnwickApp::InitInstance()
{
    // The common controls, the framework start-up, OLE, control hosting and the framework's
    // profile key have no counterpart here: Qt is ready once the QApplication exists, and the
    // constant texts are set before main runs.
    g_strAppFolder = GetRegString(g_szRegKey, "FilePath");
    if (RefuseSecondCopy())
        return;
    if (!ProcessAutomationSwitches(ParseCommandLineSwitches(QCoreApplication::arguments().mid(1))))
        return;
    RunMainWindow();
}

bool CTarnwickApp::RefuseSecondCopy()
{
    // Every window of the program carries this caption, so any window of a running copy counts.
    if (!TopLevelWindowExists(g_szAppTitle))
        return false;
    // Spelled with a capital "For", unlike the program's other captions.
    MessageBoxes().Show(nullptr, "Dovrel For Adobe PDF is already running", "Dovrel For Adobe PDF",
                        MsgIcon::Information, MsgButtons::Ok);
    return true;
}

bool CTarnwickApp::ProcessAutomationSwitches(const CommandLineSwitches& switches)
{
    if (switches.bRunEmbedded || switches.bRunAutomated) {
        ClaimAutomationName();
        return true;
    }
    if (switches.bUnregister) {
        UnregisterAutomationServer();
        return false;
    }
    // A normal start leaves the user's home alone: the package installs the registration for
    // everyone, and only the explicit switch writes the user's own.
    if (switches.bRegister) {
        RegisterAutomationServer();
        return false;
    }
    return true;
}
