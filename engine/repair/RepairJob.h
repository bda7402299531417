#pragma once

#include <string>
#include <string_view>

class JobControl;

// What one repair job is told: where its output goes and what may stop it.
struct JobSettings {
    // true: the output goes into strDestFolder, under the source's name; false: analysis, the
    // output goes into a fresh workspace folder under the host's temporary folder.
    bool bSaveMode = false;
    // The destination folder of save mode; ends with "/".
    std::string strDestFolder;
    // The hold and end requests the job obeys at its check points; none when null.
    JobControl* pJobControl = nullptr;
    // The password the user gave for an encrypted source; empty for none. The job keeps no
    // copy of it: the caller owns the text and wipes it when the jobs are done.
    std::string_view password;
};

// What one repair job did.
struct RepairResult {
    enum class Outcome {
        Written,           // the output is whole under its final name
        Declined,          // the overwrite question was answered No
        SourceUnreadable,  // the source could not be opened or read, or changed while it was read
        DestinationFailed, // the output could not be placed, created or written
        Stopped,           // an end was requested
        NoPage,            // no page could be recovered
        Failed,            // anything else went wrong (memory, a thread, the host): the message says what
    };
    Outcome outcome = Outcome::SourceUnreadable;
    // The output's full path once the job chose it (also when the job then failed); "" before.
    std::string outputPath;
    // The message the job showed through its host; "" when it showed none.
    std::string message;

    bool Written() const { return outcome == Outcome::Written; }
};
