/*
 * Gives engine tests a throwaway folder, byte-exact file access and a fixture that runs repair
 * jobs inside it. SetUp points the job settings and the fake host at subfolders of that folder;
 * Repair then writes the damaged bytes there, runs the job through RunJob and reads the output
 * back. The outcome stays in lastJob, which later checks use together with the messages gathered
 * by the host.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "core/JobClock.h"

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real name.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/dovrel-engine-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Path(const std::string& name) const
{
    std::string path = m_path + name;
    // The result of mkdir is ignored, so asking again for an existing folder, as MakeSource does
    // with "src/", just returns its path. Only the last level is created.
    if (!name.empty() && name.back() == '/')
        ::mkdir(path.c_str(), 0700);
    return path;
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kNoPageMessage = " No page could be recovered from this file !! ";

std::string OneObjectSource(size_t fill)
{
    std::string source = "%PDF-1.4\n1 0 obj\n<</Type/Page/A (" + std::string(fill, 'x') + ")>>\nendobj\n";
    // Pads to exactly 1500 bytes: with fill 100 the object part is 144 bytes, so 1354 dashes plus
    // "%" and the newline complete it. Above fill 1454 the unsigned subtraction would wrap.
    source += "%" + std::string(1500 - source.size() - 2, '-') + "\n";
    return source;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void EngineTest::SetUp()
{
    settings.bSaveMode = true;
    settings.strDestFolder = dir.Path("out/");
    settings.pJobControl = &control;
    host.tempFolder = dir.Path("tmp/");
    // A second passes between any two readings: every changed percent is sent.
    SetJobClock([now = int64_t{0}]() mutable { return now += 1000; });
}

void EngineTest::TearDown()
{
    SetJobClock({});
}

std::string EngineTest::MakeSource(const std::string& bytes, const std::string& name)
{
    std::string path = dir.Path("src/") + name;
    WriteFileBytes(path, bytes);
    return path;
}

RepairResult EngineTest::RunJob(const std::string& path, PDF_Repair& engine)
{
    lastJob = engine.RepairFile(path, settings, host, progress);
    return lastJob;
}

RepairRun EngineTest::Repair(const std::string& bytes, bool classicXref)
{
    std::string source = MakeSource(bytes);
    // A second run in one test must not meet the overwrite question.
    std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
    PDF_Repair fresh;
    fresh.SetClassicXref(classicXref);
    RunJob(source, fresh);
    RepairRun run;
    run.result = lastJob.Written() ? 1 : 0;
    run.output = ReadFileBytes(lastJob.outputPath);
    return run;
}

// Call it right after the job: lastJob describes the latest run only, while host.messages and the
// output folder accumulate over the whole test.
void EngineTest::ExpectNoPageFailure(const RepairRun& run, const std::string& label)
{
    EXPECT_EQ(run.result, 0) << label;
    EXPECT_EQ(lastJob.outcome, RepairResult::Outcome::NoPage) << label;
    EXPECT_EQ(host.messages, std::vector<std::string>{kNoPageMessage}) << label;
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{}) << label;
}

std::vector<std::string> EngineTest::OutputFolderEntries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settings.strDestFolder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
