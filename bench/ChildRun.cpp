/*
 * Runs work in a forked child, so that its time and peak memory are measured apart from the
 * calling process and a crash in it counts only as a failed run. CommandInChild and RepairInChild
 * wrap a program or a repair as such work and turn its outcome into an exit status, which
 * RunInChild reads back after waiting.
 */
#include "ChildRun.h"

#include "BenchHost.h"
#include "repair/PDF_Repair.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

} // namespace

double OwnCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

Figures RunInChild(const std::function<int()>& work)
{
    // Text still buffered would go out twice: once more from the child, should it flush.
    std::fflush(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    // _exit ends the child without running the parent's exit handlers or static destructors a
    // second time.
    if (child == 0)
        ::_exit(work());
    int status = 0;
    rusage usage{};
    // A failed fork or wait gives zero figures with succeeded false.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return {};
    Figures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // Linux reports ru_maxrss in kilobytes: 204800 becomes 200.
    figures.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    figures.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

Figures CommandInChild(std::vector<std::string> arguments)
{
    return RunInChild([&] {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stderr) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
            return 127;
        ::execvp(argv[0], argv.data());
        // Reached only when execvp fails; 127 is also the shell's status for a command not found.
        return 127;
    });
}

Figures RepairInChild(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    return RunInChild([&] {
        BenchHost host;
        PDF_Repair engine;
        return engine.RepairFile(source.string(), SaveInto(destination.string() + "/"), host, nullptr).Written() ? 0
                                                                                                                 : 1;
    });
}
