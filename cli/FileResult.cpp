#include "FileResult.h"

#include <cstdio>

#include "JsonText.h"
#include "RecoveredCounts.h"

namespace {

const char* StatusName(FileResult::Status status)
{
    switch (status) {
    case FileResult::Status::Written: return "written";
    case FileResult::Status::Kept: return "kept";
    case FileResult::Status::Failed: break;
    }
    return "failed";
}

std::string JsonLine(const FileResult& result)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    return "{\"source\":" + JsonString(result.source) + ",\"output\":" + JsonString(result.output)
        + ",\"status\":\"" + StatusName(result.status) + "\",\"reason\":" + JsonString(result.reason)
        + ",\"pages\":" + std::to_string(result.pages) + ",\"objects\":" + std::to_string(result.objects)
        + ",\"streams_mended\":" + std::to_string(result.streamsMended) + ",\"seconds\":" + seconds + "}\n";
}

} // namespace

std::string ResultLine(const FileResult& result, bool json, bool quiet)
{
    if (json)
        return JsonLine(result);
    if (result.status == FileResult::Status::Written)
        return result.source + " -> " + result.output
            + (quiet ? "" : RecoveredCounts(result.pages, result.streamsMended)) + "\n";
    return result.source + ": not repaired" + (result.reason.empty() ? "" : ": " + result.reason) + "\n";
}

std::string FailureReason(const RepairResult& job)
{
    if (job.outcome == RepairResult::Outcome::Declined)
        return "the existing file was kept";
    const size_t first = job.message.find_first_not_of(' ');
    return first == std::string::npos ? "" : job.message.substr(first, job.message.find_last_not_of(' ') - first + 1);
}
