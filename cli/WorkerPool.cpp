#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EndOnSignal.h"
#include "FileResult.h"
#include "TestHook.h"
#include "WholeWrite.h"
#include "WorkerReport.h"

extern char** environ;

namespace {

// The handler only notes the signal and wakes the run through a pipe of its own, which the run
// watches with the workers' pipes: the run itself passes the signal on to the workers, starts
// and reaps them, so nothing it does can race with the handler.
volatile sig_atomic_t g_endSignal = 0;
int g_wakeFd = -1;

extern "C" void NoteEnd(int signal)
{
    const int savedErrno = errno;
    g_endSignal = signal;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe drops the byte: the run still sees g_endSignal.
    (void)!::write(g_wakeFd, &byte, 1);
    errno = savedErrno;
}

// No SA_RESTART: a signal cuts a blocked write to standard output short, so that the run can
// pass it on at once and then write on.
void NoteEndSignals()
{
    struct sigaction action {};
    action.sa_handler = NoteEnd;
    action.sa_mask = EndSignalSet();
    for (int signal : kEndSignals)
        if (!SignalIgnored(signal))
            ::sigaction(signal, &action, nullptr);
}

// The signal a worker gets when the run dies: SIGTERM, or another end signal when that one is
// ignored, which lets it remove its temporary file; SIGKILL if all are.
int DeathSignal()
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        if (!SignalIgnored(signal))
            return signal;
    return SIGKILL;
}

// How many workers the open file limit leaves room for: each holds one descriptor of the run
// (its pipe), and starting one takes another for a moment.
size_t DescriptorRoom()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (1u << 20))
        return SIZE_MAX;
    const auto cap = static_cast<int>(limit.rlim_cur);
    // The limit is on the numbers of descriptors: count those in use below it.
    int used = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) < cap)
                ++used;
        ::closedir(dir);
        --used; // the listing's own
    } else {
        for (int fd = 0; fd < cap; ++fd)
            used += ::fcntl(fd, F_GETFD) != -1;
    }
    const int room = cap - used - 1;
    return room > 0 ? static_cast<size_t>(room) : 0;
}

// What may pass once another worker has ended.
bool ShortOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOMEM;
}

// Why a process that wrote no line ended, for the file's line.
std::string EndReason(int status)
{
    if (WIFSIGNALED(status))
        return "the repair ended on signal " + std::to_string(WTERMSIG(status));
    return "the repair ended with status " + std::to_string(WEXITSTATUS(status));
}

struct Slot {
    pid_t pid = 0; // 0: free
    int fd = -1;
    size_t file = 0;
    std::string bytes;
    // What the worker wrote found no memory.
    bool bLost = false;
};

// A descriptor of the new process that is to become fd (0 or 1) must not be 0 to 2 itself,
// or putting the other in place could take it.
int AboveStandard(int fd)
{
    return fd > STDERR_FILENO ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

// In the new process, before it becomes a worker: only async-signal-safe calls (but for the
// tests' hook, when one is asked for).
[[noreturn]] void BecomeWorker(char* const* argv, int nullFd, int outFd, pid_t parent, int deathSignal,
                               const sigset_t& mask, const std::string& start)
{
    TestHookAt("forked", start);
    // It ends with the run; a run that ended already before this took hold is not waited for.
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    if (::getppid() != parent)
        ::_exit(128 + deathSignal);
    // The run's handler would wake the run: until the program starts again, an end signal
    // just ends this process (nothing is written yet).
    for (int signal : kEndSignals)
        if (!SignalIgnored(signal))
            ::signal(signal, SIG_DFL);
    nullFd = AboveStandard(nullFd);
    outFd = AboveStandard(outFd);
    if (nullFd < 0 || outFd < 0 || ::dup2(nullFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0)
        ::_exit(127);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    ::execve("/proc/self/exe", argv, environ);
    ReportStartFailure(errno);
    ::_exit(127);
}

class Pool {
public:
    Pool(const std::vector<std::string>& workerArguments, const std::vector<std::string>& files,
         std::vector<std::string> lines, unsigned jobs,
         const std::function<std::string(size_t, const std::string&)>& failedLine)
        : m_workerArguments(workerArguments), m_files(files), m_lines(std::move(lines)), m_failedLine(failedLine),
          m_slots(jobs), m_done(files.size())
    {
    }

    // Files from `handedBack` on were left to the caller (none: files.size()).
    int Run(size_t& handedBack);

private:
    enum class Started { Yes, Ended, Failed };
    Started Start(size_t file, Slot& slot, int& error, const std::string& start);
    void StartWorkers();
    void PassOnSignals();
    void Finish(Slot& slot);
    void TakeReport(Slot& slot, int status, bool written);
    void AppendReport(Slot& slot, const char* bytes, size_t n);
    void PrintReady(bool ending);
    void Print(const std::string& text);

    const std::vector<std::string>& m_workerArguments;
    const std::vector<std::string>& m_files;
    std::vector<std::string> m_lines;
    const std::function<std::string(size_t, const std::string&)>& m_failedLine;
    std::vector<Slot> m_slots;
    std::vector<bool> m_done;
    size_t m_next = 0;
    size_t m_printed = 0;
    size_t m_running = 0;
    // Workers started so far (for the tests' hooks), and how many may run now.
    size_t m_starts = 0;
    size_t m_room = 0;
    size_t m_fullRoom = 0;
    bool m_allWritten = true;
    bool m_outputBroken = false;
    bool m_bHandBack = false;
    int m_wakeRead = -1;
    int m_nullFd = -1;
    int m_deathSignal = SIGTERM;
};

// Starts the worker of one file with its standard output on a pipe. The end signals are held
// back meanwhile and looked for once more: a signal either comes before (no worker is started)
// or finds the worker in its slot, where the run passes it on.
Pool::Started Pool::Start(size_t file, Slot& slot, int& error, const std::string& start)
{
    std::vector<std::string> arguments = m_workerArguments;
    arguments.push_back("--");
    arguments.push_back(m_files[file]);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = errno;
        return Started::Failed;
    }
    const sigset_t ends = EndSignalSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &ends, &previous);
    if (g_endSignal) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return Started::Ended;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeWorker(argv.data(), m_nullFd, pipeEnds[1], parent, m_deathSignal, previous, start);
    error = errno;
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return Started::Failed;
    }
    slot.pid = pid;
    slot.fd = pipeEnds[0];
    slot.file = file;
    slot.bytes.clear();
    slot.bLost = false;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Started::Yes;
}

void Pool::StartWorkers()
{
    while (!g_endSignal && m_next < m_files.size() && m_running < m_room) {
        if (!m_lines[m_next].empty()) {
            m_done[m_next++] = true;
            m_allWritten = false;
            continue;
        }
        const std::string start = std::to_string(++m_starts);
        TestHookAt("check", start);
        if (g_endSignal)
            break;
        int error = TestHookAt("start", start);
        Slot& slot = *std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.pid == 0; });
        Started started = Started::Failed;
        try {
            started = error != 0 ? Started::Failed : Start(m_next, slot, error, start);
        } catch (const std::bad_alloc&) {
            // No memory for the worker's arguments: as when the system has none for a process.
            error = ENOMEM;
        }
        if (started == Started::Ended)
            break;
        if (started == Started::Failed) {
            if (ShortOfResources(error)) {
                // Once another worker has ended; with none running, this file and those after
                // it are the caller's to repair in its own process.
                m_room = m_running;
                m_bHandBack = m_running == 0;
                break;
            }
            m_lines[m_next] = m_failedLine(m_next, std::strerror(error));
            m_done[m_next++] = true;
            m_allWritten = false;
            continue;
        }
        ++m_running;
        ++m_next;
        TestHookAt("started", start);
    }
}

// Sends each end signal that came to every worker still running. Only the run reaps its
// workers, so a worker in a slot has not been reaped: its process id is still its own.
void Pool::PassOnSignals()
{
    unsigned char signals[64];
    ssize_t n;
    while ((n = ::read(m_wakeRead, signals, sizeof signals)) > 0 || (n < 0 && errno == EINTR))
        for (ssize_t i = 0; i < n; ++i)
            for (const Slot& slot : m_slots)
                if (slot.pid != 0)
                    ::kill(slot.pid, signals[i]);
}

void Pool::Finish(Slot& slot)
{
    ::close(slot.fd);
    slot.fd = -1;
    int status = 0;
    while (::waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
    }
    slot.pid = 0;
    --m_running;
    const bool written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m_allWritten = m_allWritten && written;
    m_done[slot.file] = true;
    if (!slot.bLost) {
        try {
            TakeReport(slot, status, written);
            return;
        } catch (...) {
        }
    }
    // No memory for the worker's report: it costs that file's line alone, which says so where it
    // can.
    m_allWritten = false;
    try {
        m_lines[slot.file] = written ? std::string() : m_failedLine(slot.file, kNoMemoryReason);
    } catch (...) {
        m_lines[slot.file].clear();
    }
    if (m_lines[slot.file].empty())
        WriteWhole(STDERR_FILENO, "dovrel-repair: not enough memory for a file's line\n");
}

// A report that finds no memory is dropped whole: its file's line then says so (Finish).
void Pool::AppendReport(Slot& slot, const char* bytes, size_t n)
{
    if (slot.bLost)
        return;
    try {
        slot.bytes.append(bytes, n);
    } catch (const std::bad_alloc&) {
        slot.bLost = true;
        std::string().swap(slot.bytes);
    }
}

// The worker's line, or the reason it gave none; its temporary file removed if it left one.
void Pool::TakeReport(Slot& slot, int status, bool written)
{
    WorkerOutput output = SplitWorkerOutput(slot.bytes);
    // A worker that died without removing its temporary file (SIGKILL, a crash) leaves it to us.
    if (!written && !output.temporary.empty())
        ::unlink(output.temporary.c_str());
    std::string& line = m_lines[slot.file];
    line = output.line;
    if (line.empty() && output.startError != 0)
        line = m_failedLine(slot.file, std::string("the repair could not start: ") + std::strerror(output.startError));
    else if (line.empty() && !g_endSignal)
        line = m_failedLine(slot.file, EndReason(status));
    else if (!line.empty() && line.back() != '\n')
        line += '\n';
}

void Pool::Print(const std::string& text)
{
    // A signal that cuts the write short is passed on, and the line is written on.
    if (!m_outputBroken && !WriteWhole(STDOUT_FILENO, text, [this] { PassOnSignals(); }))
        m_outputBroken = true;
}

// The lines of the files done, in order; once the run is ending, those of every file done.
void Pool::PrintReady(bool ending)
{
    for (; m_printed < m_files.size() && (m_done[m_printed] || ending); ++m_printed)
        if (m_done[m_printed])
            Print(m_lines[m_printed]);
}

int Pool::Run(size_t& handedBack)
{
    handedBack = m_files.size();
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        wake[0] = wake[1] = -1;
    m_wakeRead = wake[0];
    g_wakeFd = wake[1];
    m_nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_deathSignal = DeathSignal();
    NoteEndSignals();
    m_fullRoom = std::max<size_t>(1, std::min(m_slots.size(), DescriptorRoom()));
    m_room = m_fullRoom;

    // Made once: the loop itself needs no memory, so that none lacking can end the run while
    // its workers run.
    std::vector<pollfd> watched;
    std::vector<Slot*> watchedSlots;
    watched.reserve(m_slots.size() + 1);
    watchedSlots.reserve(m_slots.size());
    while (true) {
        StartWorkers();
        // Also to the workers just started, should the signal have come meanwhile.
        PassOnSignals();
        PrintReady(false);
        if (m_running == 0 && (m_next == m_files.size() || g_endSignal))
            break;
        if (m_bHandBack && !g_endSignal) {
            // Every file before m_next is done and printed: the caller goes on from there, with
            // the descriptors the run held for its workers given back.
            handedBack = m_next;
            ::close(m_nullFd);
            ::close(m_wakeRead);
            ::close(g_wakeFd);
            g_wakeFd = -1;
            return m_allWritten ? 0 : 1;
        }

        watched.clear();
        watchedSlots.clear();
        for (Slot& slot : m_slots)
            if (slot.pid != 0) {
                watched.push_back(pollfd{slot.fd, POLLIN, 0});
                watchedSlots.push_back(&slot);
            }
        watched.push_back(pollfd{m_wakeRead, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue; // a signal: passed on at the top
        for (size_t w = 0; w < watchedSlots.size(); ++w) {
            if (watched[w].revents == 0)
                continue;
            Slot& slot = *watchedSlots[w];
            char buffer[4096];
            ssize_t n = ::read(slot.fd, buffer, sizeof buffer);
            if (n > 0) {
                AppendReport(slot, buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                Finish(slot);
                // Its descriptors and its process are free again: a start that wanted them
                // is tried again.
                m_room = m_fullRoom;
            }
        }
    }
    PrintReady(true);
    if (g_endSignal)
        return 128 + g_endSignal;
    return m_allWritten ? 0 : 1;
}

} // namespace

int RunInWorkers(const std::vector<std::string>& workerArguments, const std::vector<std::string>& files,
                 std::vector<std::string> lines, unsigned jobs,
                 const std::function<std::string(size_t, const std::string&)>& failedLine, size_t& handedBack)
{
    Pool pool(workerArguments, files, std::move(lines), jobs, failedLine);
    return pool.Run(handedBack);
}
