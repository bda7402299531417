#pragma once

#include <string>
#include <vector>

// Why a source is not repaired when an earlier source of the same run would be written to the
// same output: replacing that output would silently lose the earlier one.
extern const char* const kSameNameReason;

// Where the repair writes source: the folder (ending with '/') and the source's file name.
std::string OutputPathOf(const std::string& source, const std::string& folder);

// For each output path, whether an earlier one of the list is the same.
std::vector<bool> RepeatedOutputs(const std::vector<std::string>& outputs);
