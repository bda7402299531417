#pragma once

#include <filesystem>
#include <string>

// File and command helpers shared by the benchmark programs.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// Runs a shell command with its output thrown away; its exit status, or -1 when it did not exit.
int Run(const std::string& command);
// A cross-reference table for objects 0 to size - 1 whose offsets are all wrong (object n at
// 17 n), the damage of the large generated sources.
std::string WrongOffsetsXref(int size);
