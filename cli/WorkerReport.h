#pragma once

#include <string>

// What a worker of `dovrel-repair -j N` tells its parent besides its line, on the same pipe
// (its standard output): records that begin with a NUL byte, which no line holds (a name
// cannot), and end with another. "\0T<path>\0": the temporary file of its output exists under
// that path, so that the parent can remove it when the worker dies without doing so itself
// (SIGKILL, the OOM killer, a crash). "\0E<number>\0": the program could not be started (the
// system's error number).

// In the worker, right after the temporary file is created. Only async-signal-safe calls.
void ReportTemporary(const char* path) noexcept;
// In the new process, when the program cannot be started in it. Only async-signal-safe calls.
void ReportStartFailure(int error) noexcept;

// What a worker wrote, taken apart.
struct WorkerOutput {
    std::string line;      // its line(s), as printed
    std::string temporary; // "" when it told of none
    int startError = 0;    // not 0: the program never started
};
WorkerOutput SplitWorkerOutput(const std::string& bytes);
