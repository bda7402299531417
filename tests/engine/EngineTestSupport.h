#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/JobControl.h"
#include "repair/EngineHost.h"
#include "repair/PDF_Repair.h"
#include "repair/ProgressTarget.h"

// A folder under the temporary folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder's path followed by name (a name ending with "/" is created as a folder).
    std::string Path(const std::string& name = "") const;

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
extern const std::string kNoPageMessage;
// A 1500-byte source holding one page whose string is `fill` bytes long; the rest is a
// comment. Its copy makes the output 49 + fill bytes long.
std::string OneObjectSource(size_t fill);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Records the job's boxes and answers its questions.
struct FakeHost : EngineHost {
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answerYes;
    }
    std::string TempFolder() override { return tempFolder; }
    std::tm LocalTime() override { return localTime; }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answerYes = false;
    std::string tempFolder;
    std::tm localTime{};
};

// Records every progress call as "step <label>" or "percent <n>".
struct RecordingTarget : ProgressTarget {
    void BeginStep(const std::string& label) override { calls.push_back("step " + label); }
    void SetPercent(int n) override { calls.push_back("percent " + std::to_string(n)); }
    std::vector<std::string> calls;
};

struct RepairRun {
    // 1 when the output was written, 0 otherwise.
    int result = 0;
    std::string output;
};

// Runs jobs in save mode from a source folder into an output folder of a fresh TempDir, with
// a FakeHost, a RecordingTarget and a JobControl of the test's own.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes as the source file `name` and returns its path.
    std::string MakeSource(const std::string& bytes, const std::string& name = "damaged.pdf");
    // Repairs bytes with a fresh engine; the output is read back from lastJob.outputPath.
    RepairRun Repair(const std::string& bytes, bool classicXref = false);
    // Runs one job of `engine` (jobEngine by default) on the file at path with the test's
    // settings, host and progress target; the result is also kept as lastJob.
    RepairResult RunJob(const std::string& path, PDF_Repair& engine);
    RepairResult RunJob(const std::string& path) { return RunJob(path, jobEngine); }
    // A job that recovered no page: result 0, its message, and nothing at all in the output
    // folder (no temporary file either).
    void ExpectNoPageFailure(const RepairRun& run, const std::string& label);
    // The names in the output folder.
    std::vector<std::string> OutputFolderEntries() const;

    TempDir dir;
    FakeHost host;
    RecordingTarget target;
    JobControl control;
    // Save mode into dir's "out/", obeying control.
    JobSettings settings;
    // The target the jobs report to; &target unless a test changes it.
    ProgressTarget* progress = &target;
    PDF_Repair jobEngine;
    RepairResult lastJob;
};
