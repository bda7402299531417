#pragma once

#include <QString>
#include <functional>

// The caption every window of the repair tool carries; while one exists the tool still runs.
// Must stay equal to the tool's g_szAppTitle.
inline const QString kRepairToolTitle = QStringLiteral(" Dovrel for Adobe PDF");

// The cleanup program: deletes a preview copy, and then its folder, once the repair tool has gone.
class CSweepelApp {
public:
    // repairToolRunning answers whether a window of the repair tool is still open.
    explicit CSweepelApp(std::function<bool()> repairToolRunning);

    // Does all of the work for this raw command line, then returns; nothing is reported.
    //  - anything but a workspace copy and its folder (WorkspaceCopy.h), or paths that arrived
    //    cut: nothing happens, at once;
    //  - otherwise waits while the repair tool runs (a look every 2000 ms), then 500 ms more,
    //    deletes the file and, only when it went, removes its folder if empty.
    void InitInstance(const QString& commandLine);

private:
    void WaitForRepairToolToClose();

    std::function<bool()> m_repairToolRunning;
};
