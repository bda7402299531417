#include "app/CTarnwickApp.h"

#include "app/AppState.h"
#include "app/AutomationServer.h"
#include "app/CommandLineSwitches.h"
#include "platform/MessageBoxes.h"
#include "platform/Settings.h"
#include "platform/WindowLookup.h"

#include <QCoreApplication>

void CTarnwickApp::InitInstance()
{
    // Qt is ready once the QApplication exists and the constant texts are set before main runs:
    // start-up begins with the application folder the settings name.
    g_strAppFolder = GetRegString(g_szRegKey, "FilePath");
    if (RefuseSecondCopy())
        return;
    if (!ProcessAutomationSwitches(ParseCommandLineSwitches(QCoreApplication::arguments().mid(1))))
        return;
    m_runMainWindow();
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
