/*
 * Maps sources to paths in the output folder, dropping their own folders, and marks each path that
 * an earlier source already has.
 */
#include "OutputNames.h"

#include <unordered_set>

const char* const kSameNameReason = "another source of this run has the same name";

std::string OutputPathOf(const std::string& source, const std::string& folder)
{
    size_t slash = source.rfind('/');
    return folder + (slash == std::string::npos ? source : source.substr(slash + 1));
}

std::vector<bool> RepeatedOutputs(const std::vector<std::string>& outputs)
{
    std::unordered_set<std::string> seen;
    std::vector<bool> repeated;
    repeated.reserve(outputs.size());
    // insert reports false for a path already seen, so "a", "b", "a" gives false, false, true.
    for (const std::string& output : outputs)
        repeated.push_back(!seen.insert(output).second);
    return repeated;
}
