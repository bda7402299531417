#pragma once

#include <functional>
#include <string>
#include <vector>

// Repairs files in processes of this program, up to `jobs` at once (fewer when the open file
// limit leaves room for fewer): the engine serves one job per process. Each process repairs
// one file with workerArguments followed by "--" and the file, reading from /dev/null (no one
// can answer a question) and printing its one line, which goes to standard output in the order
// of the files, as soon as it and those before it are done. lines[i] already set (not empty) is
// the line of a file that is not repaired: it is printed as it is and counts as not written.
// failedLine(i, reason) makes the line of a file whose process ended without one.
//
// A process ends with the run: if the run itself is killed, each process gets an end signal and
// removes its temporary file. A process that dies without removing its temporary file (SIGKILL,
// the OOM killer, a crash) has it removed by the run, and its file's line says which signal
// ended it. A file whose process could not be started for want of file descriptors, processes
// or memory is started again once another process has ended; when none is running, that file
// and those after it are handed back: handedBack receives the first of them (files.size() when
// none was), whose lines the caller prints, and the return value tells of the files before it.
// Ctrl-C, a kill or a closed terminal is passed on to the processes, which remove their
// temporary files; every file finished before then still gets its line, and the run then ends
// with 128 + the signal's number. Otherwise returns 0 when every process wrote its file, 1 when
// not.
int RunInWorkers(const std::vector<std::string>& workerArguments, const std::vector<std::string>& files,
                 std::vector<std::string> lines, unsigned jobs,
                 const std::function<std::string(size_t, const std::string&)>& failedLine, size_t& handedBack);
