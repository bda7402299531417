/*
 * Runs once per command line: it checks the arguments, waits for the repair tool to close, then
 * deletes. The check comes first, so a refused command line returns without waiting or touching a
 * file.
 */
#include "cleanup/CSweepelApp.h"

#include "cleanup/SweepelCommandLine.h"
#include "cleanup/WorkspaceCopy.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"

namespace {
constexpr int kLookIntervalMs = 2000;
// The tool's last window may go before the tool has let go of the file.
constexpr int kSettleMs = 500;
} // namespace

CSweepelApp::CSweepelApp(std::function<bool()> repairToolRunning) : m_repairToolRunning(std::move(repairToolRunning)) {}

void CSweepelApp::InitInstance(const QString& commandLine)
{
    const SweepelCommandLine arguments = SplitSweepelCommandLine(commandLine);
    const QString tempFolder = TempFolder();
    if (arguments.nTokenCount < 3 || arguments.bCut
        || !IsWorkspaceCopyPath(arguments.strFile, arguments.strFolder, tempFolder))
        return;
    WaitForRepairToolToClose();
    DeleteWorkspaceCopy(arguments.strFile, arguments.strFolder, tempFolder);
}

void CSweepelApp::WaitForRepairToolToClose()
{
    // The callback must not be empty. It is asked before the first sleep, so a tool already gone
    // costs only the settling time.
    while (m_repairToolRunning())
        SleepMs(kLookIntervalMs);
    SleepMs(kSettleMs);
}
