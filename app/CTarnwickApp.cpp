#include "app/CTarnwickApp.h"

#include "app/AppState.h"
#include "app/AutomationServer.h"
#include "app/CommandLineSwitches.h"
#include "platform/FileHandOver.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/Sleep.h"
#include "platform/WindowLookup.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// A copy in its splash shows its main window within seconds. A refused start waits for it at most
// this long, looking this often.
constexpr int kRunningWindowWaitMs = 10000;
constexpr int kRunningWindowPollMs = 100;

} // namespace

void CTarnwickApp::InitInstance()
{
    // Qt is ready once the QApplication exists and the constant texts are set before main runs:
    // start-up begins with the application folder the settings name.
    g_strAppFolder = GetRegString(g_szRegKey, "FilePath");
    const CommandLineSwitches switches = ParseCommandLineSwitches(QCoreApplication::arguments().mid(1));
    // The running copy may work in another folder than this start.
    QStringList files;
    for (const QString& file : switches.files)
        files += QFileInfo(file).absoluteFilePath();
    if (RefuseSecondCopy(files))
        return;
    if (!ProcessAutomationSwitches(switches))
        return;
    g_arrStartFiles = files;
    m_runMainWindow();
}

bool CTarnwickApp::RefuseSecondCopy(const QStringList& files)
{
    // The lock decides between two starts at the same moment, and against a copy still in its
    // splash, before any window of it shows. Every window of the program carries the caption, so
    // any window of a running copy counts too (another user's on this display included).
    if (m_copyLock.TryTake() && !TopLevelWindowExists(g_szAppTitle)) {
        AddEndStep([this] { m_copyLock.Release(); });
        return false;
    }
    // The notice comes up once the running copy's window is there, in front of it: shown during
    // the splash, it would end up behind that window, unseen.
    for (int waited = 0; waited < kRunningWindowWaitMs && !TopLevelWindowExists(g_szAppTitle);
         waited += kRunningWindowPollMs)
        SleepMs(kRunningWindowPollMs);
    // The running copy comes forward at once, so the user sees what the notice speaks of.
    BringTopLevelWindowForward(g_szAppTitle);
    // Files go to the running copy, which lists them; a plain start is told why nothing opens.
    if (files.isEmpty() || !HandOverFiles(g_szSingleCopyName, files)) {
        MessageBoxes().Show(nullptr, "Dovrel For Adobe PDF is already running", g_strMsgCaption, MsgIcon::Information,
                            MsgButtons::Ok);
        // The box had the focus; the running copy takes it back.
        BringTopLevelWindowForward(g_szAppTitle);
    }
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
