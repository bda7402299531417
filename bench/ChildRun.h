#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What one run in a child process cost.
struct Figures {
    double seconds = 0;
    // User and system time: the work itself, without the waits for the disk.
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    bool succeeded = false;
    // Size of the source the run worked on, where the caller notes it.
    double megabytes = 0;
};

// Runs work in a child process and measures it from fork to exit; the peak memory is the
// child's own (ru_maxrss of the child). Work returns the child's exit status; 0 is success.
Figures RunInChild(const std::function<int()>& work);

// User and system time this process has used so far, all its threads.
double OwnCpuSeconds();

// Runs a program (looked up in PATH unless the first argument is a path) in a child process,
// its output thrown away.
Figures CommandInChild(std::vector<std::string> arguments);

// Repairs source into the folder destination with RepairFile and a BenchHost, in a child process.
Figures RepairInChild(const std::filesystem::path& source, const std::filesystem::path& destination);
