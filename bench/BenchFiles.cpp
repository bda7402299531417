/*
 * Reads and writes whole files, runs shell commands and builds damaged cross-reference tables.
 */
#include "BenchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Run(const std::string& command)
{
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WrongOffsetsXref(int size)
{
    std::string table = "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (int n = 1; n < size; ++n) {
        char line[24];
        // An entry takes 20 bytes, as the PDF format demands, plus the terminator; size 3 gives
        // the offsets 17 and 34.
        std::snprintf(line, sizeof line, "%010d 00000 n \n", n * 17);
        table += line;
    }
    return table;
}
