#include "FileResult.h"

#include <cstdio>

#include "JsonText.h"
#include "RecoveredCounts.h"

const char* const kNoMemoryReason = "The file could not be repaired: not enough memory !!";

namespace {

const char* StatusName(FileResult::Status status)
{
    switch (status) {
    case FileResult::Status::Written:
        return "written";
    case FileResult::Status::Kept:
        return "kept";
    // Failed shares the final return, which also gives a value outside the enum a name.
    case FileResult::Status::Failed:
        break;
    }
    return "failed";
}

std::string JsonLine(const FileResult& result)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    return "{\"source\":" + JsonString(result.source) + ",\"output\":" + JsonString(result.output) + ",\"status\":\""
           + StatusName(result.status) + "\",\"reason\":" + JsonString(result.reason) + ",\"pages\":"
           + std::to_string(result.pages) + ",\"objects\":" + std::to_string(result.objects) + ",\"streams_mended\":"
           + std::to_string(result.streamsMended) + ",\"bytes_found_again\":" + std::to_string(result.bytesFoundAgain)
           + ",\"pages_from_content\":" + std::to_string(result.pagesFromContent) + ",\"pages_lost_content\":"
           + std::to_string(result.pagesLostContent) + ",\"fonts_replaced\":" + std::to_string(result.fontsReplaced)
           + ",\"object_streams_left\":" + std::to_string(result.objectStreamsLeft) + ",\"seconds\":" + seconds + "}\n";
}

// The file's own line: written with its counts, or not repaired with the reason.
std::string FileLine(const FileResult& result, bool quiet)
{
    if (result.status == FileResult::Status::Written)
        return TextName(result.source) + " -> " + TextName(result.output)
               + (quiet ? ""
                        : RecoveredCounts(result.pages, result.pagesFromContent, result.pagesLostContent,
                                          result.streamsMended, result.bytesFoundAgain, result.fontsReplaced))
               + "\n";
    return TextName(result.source) + ": not repaired" + (result.reason.empty() ? "" : ": " + result.reason) + "\n";
}

} // namespace

std::string ResultLine(const FileResult& result, bool json, bool quiet)
{
    if (json)
        return JsonLine(result);
    std::string notes;
    if (result.passwordRefused)
        notes += TextName(result.source)
                 + ": the password given does not open it; its encrypted parts are left as they are\n";
    else if (result.userPasswordNeeded)
        notes += TextName(result.source) + ": encrypted with a user password; object streams left as they are\n";
    if (result.objectStreamsLeft > 0)
        notes += TextName(result.source) + ": " + std::to_string(result.objectStreamsLeft)
                 + (result.objectStreamsLeft == 1 ? " object stream" : " object streams")
                 + " left as they are: they decode to more than a repair holds for a file of this size\n";
    return notes + FileLine(result, quiet);
}

std::string FailureReason(const RepairResult& job)
{
    if (job.outcome == RepairResult::Outcome::Declined)
        return "the existing file was kept";
    const size_t first = job.message.find_first_not_of(' ');
    // For "  no page " the first kept index is 2 and the last is 8, so 7 characters remain. Only
    // spaces are trimmed, not tabs or newlines.
    return first == std::string::npos ? "" : job.message.substr(first, job.message.find_last_not_of(' ') - first + 1);
}
