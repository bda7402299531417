#include "cleanup/CSweepelApp.h"

#include "cleanup/SweepelCommandLine.h"
#include "platform/FileOps.h"
#include "platform/Sleep.h"

namespace {
constexpr int kLookIntervalMs = 2000;
// The tool's last window may go before the tool has let go of the file.
constexpr int kSettleMs = 500;
} // namespace

CSweepelApp::CSweepelApp(std::function<bool()> repairToolRunning)
    : m_repairToolRunning(std::move(repairToolRunning))
{
}

void CSweepelApp::InitInstance(const QString& commandLine)
{
    const SweepelCommandLine arguments = SplitSweepelCommandLine(commandLine);
    if (arguments.nTokenCount == 0 || arguments.bCut)
        return;
    WaitForRepairToolToClose();
    if (arguments.nTokenCount < 2 || DeleteFileAt(arguments.strFile) != 0)
        return;
    if (arguments.nTokenCount == 3)
        RemoveEmptyFolder(arguments.strFolder);
}

void CSweepelApp::WaitForRepairToolToClose()
{
    while (m_repairToolRunning())
        SleepMs(kLookIntervalMs);
    SleepMs(kSettleMs);
}
