/*
 * Lets a test name points of the run in an environment variable and choose what happens there: a
 * signal to this process or its parent, an error number handed back, or a wait. LoadTestHooks
 * fills the list behind Hooks, and TestHookAt searches it at each call. With an empty list
 * TestHookAt returns 0 before it builds any string.
 */
#include "TestHook.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "WholeWrite.h"

namespace {

constexpr unsigned kHoldSeconds = 20;

struct Hook {
    std::string point; // "check:2", "temporary:a.pdf", "temporary:*"
    std::string action;
};

std::vector<Hook>& Hooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

void Hold(const std::string& fifo)
{
    if (!fifo.empty()) {
        // Opening a FIFO for writing blocks until someone opens it for reading; the process id
        // written next tells the reader who is waiting.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            WriteWhole(fd, std::to_string(::getpid()) + "\n");
            ::close(fd);
        }
    }
    // The alarm only wakes the wait.
    struct sigaction wake {};
    // SIGALRM would end the process by default; an empty handler makes sigsuspend return instead.
    wake.sa_handler = [](int) {};
    struct sigaction previous {};
    ::sigaction(SIGALRM, &wake, &previous);
    ::alarm(kHoldSeconds);
    sigset_t none;
    sigemptyset(&none);
    // Every signal is let in while waiting, also where the caller holds them back; an end
    // signal's handler ends the process.
    ::sigsuspend(&none);
    ::alarm(0);
    ::sigaction(SIGALRM, &previous, nullptr);
}

// Sends the signal to the parent and, when it ends the parent, waits until it has ended.
void SignalParent(int signal)
{
    const pid_t parent = ::getppid();
    // Opened before the signal is sent, while the id still names the parent.
    const int parentFd = static_cast<int>(::syscall(SYS_pidfd_open, parent, 0));
    ::kill(parent, signal);
    if (parentFd >= 0) {
        // The descriptor becomes readable when the parent ends. The limit of 60000 ms bounds the
        // wait when the parent survives the signal.
        pollfd ended{parentFd, POLLIN, 0};
        ::poll(&ended, 1, 60000);
        ::close(parentFd);
    }
}

} // namespace

void LoadTestHooks()
{
    const char* value = std::getenv("DOVREL_REPAIR_TEST_HOOK");
    if (!value)
        return;
    std::string text = value;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(';', start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "check:2=error:5;temporary:*=hold" gives two hooks. The first equals sign splits an
        // item, so an action may contain more of them; an item without one is skipped.
        if (size_t equals = item.find('='); equals != std::string::npos)
            Hooks().push_back({item.substr(0, equals), item.substr(equals + 1)});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

int TestHookAt(std::string_view point, std::string_view which)
{
    if (Hooks().empty())
        return 0;
    const std::string exact = std::string(point) + ":" + std::string(which);
    const std::string any = std::string(point) + ":*";
    int error = 0;
    // Every matching hook acts, in the order given; of several errors the last is returned.
    for (const Hook& hook : Hooks()) {
        if (hook.point != exact && hook.point != any)
            continue;
        // The offsets below are the lengths of the prefixes, so "signal:15" raises 15. "hold"
        // without a path waits without announcing itself.
        const std::string& action = hook.action;
        if (action.rfind("signal:", 0) == 0)
            ::raise(std::atoi(action.c_str() + 7));
        else if (action.rfind("signal-parent:", 0) == 0)
            SignalParent(std::atoi(action.c_str() + 14));
        else if (action.rfind("error:", 0) == 0)
            error = std::atoi(action.c_str() + 6);
        else if (action == "hold" || action.rfind("hold:", 0) == 0)
            Hold(action.size() > 5 ? action.substr(5) : "");
    }
    return error;
}
