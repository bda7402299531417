#include "EndOnSignal.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "TestHook.h"
#include "WholeWrite.h"
#include "WorkerReport.h"
#include "core/OutputFile.h"

namespace {

// Set from the moment the output takes its final name until its line is out; an end signal
// then only leaves its number.
volatile sig_atomic_t g_outputNamed = 0;
volatile sig_atomic_t g_deferredSignal = 0;
bool g_reportToParent = false;

// Only async-signal-safe calls: the job may be anywhere, holding any lock.
extern "C" void EndNow(int signal)
{
    if (g_outputNamed) {
        g_deferredSignal = signal;
        return;
    }
    OutputFile::RemovePendingTemporary();
    ::_exit(128 + signal);
}

// The output's name, for the tests' hook.
std::string g_outputName;

void Created(const char* temporaryPath)
{
    g_outputNamed = 0;
    if (g_reportToParent)
        ReportTemporary(temporaryPath);
    // ".NAME.XXXXXX.part"
    const char* name = std::strrchr(temporaryPath, '/');
    name = name ? name + 1 : temporaryPath;
    const size_t length = std::strlen(name);
    g_outputName.assign(name + std::min<size_t>(1, length), length > 13 ? length - 13 : 0);
    TestHookAt("temporary", g_outputName);
}

void Named()
{
    g_outputNamed = 1;
    TestHookAt("named", g_outputName);
}

} // namespace

sigset_t EndSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals)
        sigaddset(&set, signal);
    return set;
}

bool SignalIgnored(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void EndOnSignals(bool reportToParent)
{
    g_reportToParent = reportToParent;
    OutputFile::SetWatcher({Created, Named});
    struct sigaction action {};
    action.sa_handler = EndNow;
    action.sa_mask = EndSignalSet();
    // A handler that returns (the output has its name) lets what it cut short go on.
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        if (!SignalIgnored(signal))
            ::sigaction(signal, &action, nullptr);
}

int PrintLine(std::string_view line)
{
    const sigset_t ends = EndSignalSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &ends, &previous);
    WriteWhole(STDOUT_FILENO, line);
    // One that came during the line is taken here, held back still.
    const timespec now{};
    const int pending = ::sigtimedwait(&ends, nullptr, &now);
    const int signal = g_deferredSignal != 0 ? g_deferredSignal : std::max(pending, 0);
    g_deferredSignal = 0;
    g_outputNamed = 0;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return signal;
}
