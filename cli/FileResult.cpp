#include "FileResult.h"

#include <cstdio>

#include "JsonText.h"
#include "RecoveredCounts.h"

namespace {

const char* StatusName(FileResult::Status status)
{
    switch (status) {
    case FileResult::Status::Written:
        return "written";
    case FileResult::Status::Kept:
        return "kept";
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
           + std::to_string(result.streamsMended) + ",\"pages_from_content\":" + std::to_string(result.pagesFromContent)
           + ",\"pages_lost_content\":" + std::to_string(result.pagesLostContent)
           + ",\"fonts_replaced\":" + std::to_string(result.fontsReplaced) + ",\"seconds\":" + seconds + "}\n";
}

// The file's own line: written with its counts, or not repaired with the reason.
std::string FileLine(const FileResult& result, bool quiet)
{
    if (result.status == FileResult::Status::Written)
        return result.source + " -> " + result.output
               + (quiet ? ""
                        : RecoveredCounts(result.pages, result.pagesFromContent, result.pagesLostContent,
                                          result.streamsMended, result.fontsReplaced))
               + "\n";
    return result.source + ": not repaired" + (result.reason.empty() ? "" : ": " + result.reason) + "\n";
}

} // namespace

std::string ResultLine(const FileResult& result, bool json, bool quiet)
{
    if (json)
        return JsonLine(result);
    const std::string note = result.userPasswordNeeded
                                 ? result.source + ": encrypted with a user password; object streams left as they are\n"
                                 : "";
    return note + FileLine(result, quiet);
}

std::string FailureReason(const RepairResult& job)
{
    if (job.outcome == RepairResult::Outcome::Declined)
        return "the existing file was kept";
    const size_t first = job.message.find_first_not_of(' ');
    return first == std::string::npos ? "" : job.message.substr(first, job.message.find_last_not_of(' ') - first + 1);
}
