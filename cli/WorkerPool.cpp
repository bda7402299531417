#include "WorkerPool.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The running processes, for the signal handler: one entry per slot, 0 when the slot is free.
pid_t* g_workers = nullptr;
size_t g_workerCount = 0;
volatile sig_atomic_t g_endSignal = 0;

// Only async-signal-safe calls. Each process removes its own temporary file when it gets the
// signal; the run ends once all of them have.
extern "C" void PassOn(int signal)
{
    g_endSignal = signal;
    for (size_t i = 0; i < g_workerCount; ++i)
        if (g_workers[i] > 0)
            ::kill(g_workers[i], signal);
}

const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void PassOnEndSignals()
{
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) {
        struct sigaction previous {};
        // A signal ignored by whoever started us stays ignored, in the processes too.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

struct Slot {
    pid_t pid = 0;
    int fd = -1;
    size_t file = 0;
    std::string line;
};

// Starts the process of one file with its standard output on a pipe. The end signals are
// held meanwhile, so a signal either finds the process in g_workers or comes before it starts.
// Returns "" or why the process could not be started.
std::string Start(const std::vector<std::string>& arguments, Slot& slot, pid_t& entry)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::strerror(errno);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    sigset_t ends, previous;
    sigemptyset(&ends);
    for (int signal : kEndSignals)
        sigaddset(&ends, signal);
    ::sigprocmask(SIG_BLOCK, &ends, &previous);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int failure = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failure != 0) {
        ::close(pipeEnds[0]);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return std::strerror(failure);
    }
    slot.pid = pid;
    slot.fd = pipeEnds[0];
    entry = pid;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return "";
}

// Why a process that wrote no line ended, for the file's line.
std::string EndReason(int status)
{
    if (WIFSIGNALED(status))
        return "the repair ended on signal " + std::to_string(WTERMSIG(status));
    return "the repair ended with status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

int RunInWorkers(const std::vector<std::string>& workerArguments, const std::vector<std::string>& files,
                 std::vector<std::string> lines, unsigned jobs,
                 const std::function<std::string(size_t, const std::string&)>& failedLine)
{
    std::vector<Slot> slots(jobs);
    std::unique_ptr<pid_t[]> workers(new pid_t[jobs]());
    g_workers = workers.get();
    g_workerCount = jobs;
    PassOnEndSignals();

    std::vector<bool> done(files.size());
    bool allWritten = true;
    size_t next = 0;
    size_t printed = 0;
    size_t running = 0;
    auto printReady = [&] {
        for (; printed < files.size() && done[printed]; ++printed)
            std::cout << lines[printed] << std::flush;
    };
    while (true) {
        for (size_t s = 0; s < jobs && next < files.size() && !g_endSignal; ++s) {
            for (; next < files.size() && !lines[next].empty(); ++next) {
                done[next] = true;
                allWritten = false;
            }
            if (slots[s].pid != 0 || next == files.size())
                continue;
            std::vector<std::string> arguments = workerArguments;
            arguments.push_back("--");
            arguments.push_back(files[next]);
            std::string failure = Start(arguments, slots[s], workers[s]);
            slots[s].file = next;
            slots[s].line.clear();
            if (failure.empty()) {
                ++running;
            } else {
                lines[next] = failedLine(next, failure);
                done[next] = true;
                allWritten = false;
            }
            ++next;
        }
        printReady();
        if (running == 0 && (next == files.size() || g_endSignal))
            break;

        std::vector<pollfd> watched;
        std::vector<size_t> watchedSlots;
        for (size_t s = 0; s < jobs; ++s)
            if (slots[s].pid != 0) {
                watched.push_back(pollfd{slots[s].fd, POLLIN, 0});
                watchedSlots.push_back(s);
            }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue; // a signal: passed on already, the processes end on their own
        for (size_t w = 0; w < watched.size(); ++w) {
            if (watched[w].revents == 0)
                continue;
            Slot& slot = slots[watchedSlots[w]];
            char buffer[4096];
            ssize_t n = ::read(slot.fd, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && errno == EINTR)) {
                slot.line.append(buffer, n > 0 ? static_cast<size_t>(n) : 0);
                continue;
            }
            ::close(slot.fd);
            int status = 0;
            while (::waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
            }
            workers[watchedSlots[w]] = 0;
            slot.pid = 0;
            --running;
            bool written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            allWritten = allWritten && written;
            if (slot.line.empty() && !g_endSignal)
                slot.line = failedLine(slot.file, EndReason(status));
            else if (!slot.line.empty() && slot.line.back() != '\n')
                slot.line += '\n';
            lines[slot.file] = slot.line;
            done[slot.file] = true;
        }
    }
    g_workerCount = 0;
    if (g_endSignal) {
        // What was finished before the end still gets its line.
        for (; printed < files.size(); ++printed)
            if (done[printed])
                std::cout << lines[printed];
        std::cout.flush();
        return 128 + g_endSignal;
    }
    return allWritten ? 0 : 1;
}
