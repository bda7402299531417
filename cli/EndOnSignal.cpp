#include "EndOnSignal.h"

#include <csignal>
#include <unistd.h>

#include "engine/OutputFile.h"

namespace {

// Only async-signal-safe calls: the job may be anywhere, holding any lock.
extern "C" void EndNow(int signal)
{
    OutputFile::RemovePendingTemporary();
    ::_exit(128 + signal);
}

} // namespace

void EndOnSignals()
{
    struct sigaction action {};
    action.sa_handler = EndNow;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
