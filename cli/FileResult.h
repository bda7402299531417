#pragma once

#include <cstdint>
#include <string>

#include "repair/RepairJob.h"

// How the repair of one source of the run ended, for its line on standard output.
struct FileResult {
    enum class Status { Written, Failed, Kept };

    std::string source;
    std::string output;
    Status status = Status::Failed;
    std::string reason; // "" when written
    uint64_t pages = 0;
    uint64_t objects = 0;
    uint64_t streamsMended = 0;
    // Damaged bytes of those streams set back to their original values.
    uint64_t bytesFoundAgain = 0;
    // Pages made of content streams whose page dictionaries were lost; lost fonts stood in for.
    uint64_t pagesFromContent = 0;
    // Pages of the source's tree kept empty: their content streams were lost.
    uint64_t pagesLostContent = 0;
    uint64_t fontsReplaced = 0;
    // Encrypted with a real user password: its object streams were copied as they were.
    bool userPasswordNeeded = false;
    // Encrypted, and the password given opens it neither as the user's nor as the owner's.
    bool passwordRefused = false;
    // Object streams copied as they were: decoding them would have taken more memory than the
    // job holds for a source of that size.
    uint64_t objectStreamsLeft = 0;
    double seconds = 0;
};

// Why a file was not repaired when even its report found no memory.
extern const char* const kNoMemoryReason;

// The file's line, newline included: "FILE -> OUTPUT (counts)" or "FILE: not repaired: REASON"
// (counts left out when quiet), after a note when a user password or the job's memory bound
// kept object streams closed; or with json one JSON object holding every field.
std::string ResultLine(const FileResult& result, bool json, bool quiet);

// Why a job wrote nothing, for its line: that the existing file was kept when the overwrite
// question was answered No, otherwise the job's message without the spaces around it; "" when
// the job said nothing.
std::string FailureReason(const RepairResult& job);
