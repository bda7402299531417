// Sources and destinations that are not what they should be: a folder, a FIFO, a file that
// cannot be read, a destination that is read-only or full, a job ended half way, a source
// that is deleted or cut short while the job reads it.
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EngineTestSupport.h"
#include "core/FileIdentity.h"
#include "core/SourceMapping.h"
#include "tests/TmpfsMount.h"
#include "testsupport/PdfWriter.h"

namespace {

const std::string kSource = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";

// A source of about `megabytes` MB: a page, then objects 2, 3, ... of 1000 bytes each.
std::string ObjectsSource(size_t megabytes)
{
    std::string source = "%PDF-1.4\n1 0 obj\n<</Type/Page>>\nendobj\n";
    for (int n = 2; source.size() < megabytes << 20; ++n) {
        std::string header = std::to_string(n) + " 0 obj\n(";
        source += header + std::string(1000 - header.size() - 9, 'x') + ")\nendobj\n";
    }
    return source;
}

// Calls `action` at the job's first progress report of step `actAtStep` that shows at least
// `actAtPercent`.
struct ActingTarget : ProgressTarget {
    void BeginStep(const std::string& label) override { step = label.find("Step 2") != std::string::npos ? 2 : 1; }
    void SetPercent(int percent) override
    {
        if (step == actAtStep && percent >= actAtPercent && action) {
            action();
            action = nullptr;
        }
    }
    int step = 0;
    int actAtStep = 1;
    int actAtPercent = 0;
    std::function<void()> action;
};

using Outcome = RepairResult::Outcome;

class HostileFiles : public EngineTest {
protected:
    Outcome RunOn(const std::string& path)
    {
        PDF_Repair engine;
        return RunJob(path, engine).outcome;
    }
    // The refusal's box, with the system's reason on a line of its own when there is one.
    static std::vector<std::string> NotOpened(const std::string& reason)
    {
        return {" Source file is not opened !! " + (reason.empty() ? "" : "\n" + reason)};
    }
};

TEST_F(HostileFiles, SourceThatIsAFolder)
{
    EXPECT_EQ(RunOn(dir.Path("src/")), Outcome::SourceUnreadable);
    EXPECT_EQ(host.messages, NotOpened("Is a directory"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out/")));
}

// Opening a FIFO for reading would wait for a writer for ever.
TEST_F(HostileFiles, SourceThatIsAFifo)
{
    std::string fifo = dir.Path("src/") + "damaged.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(RunOn(fifo), Outcome::SourceUnreadable);
    EXPECT_EQ(host.messages, NotOpened(""));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out/")));
}

// Root reads any file whatever its mode, so as root the job runs in a child process that has
// become the unprivileged user "nobody".
TEST_F(HostileFiles, SourceWithoutReadPermission)
{
    std::string source = MakeSource(kSource);
    ASSERT_EQ(::chmod(source.c_str(), 0), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(RunOn(source), Outcome::SourceUnreadable);
        EXPECT_EQ(host.messages, NotOpened("Permission denied"));
    } else {
        // nobody must reach the file through the folders; only the file's own mode stops it.
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(dir.Path("src/").c_str(), 0755);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool refused = ::setgid(65534) == 0 && ::setuid(65534) == 0 && RunOn(source) == Outcome::SourceUnreadable
                           && host.messages == NotOpened("Permission denied");
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out/")));
    ::chmod(source.c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(source), kSource);
}

// A read-only file system: as root, the permission bits of a folder would not stop the job.
TEST_F(HostileFiles, DestinationFolderReadOnly)
{
    std::string source = MakeSource(kSource);
    TmpfsMount readOnly(settings.strDestFolder, MS_RDONLY, "size=1m");
    if (!readOnly.Mounted()) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot mount a read-only tmpfs here";
        ::chmod(settings.strDestFolder.c_str(), 0500);
    }
    EXPECT_EQ(RunOn(source), Outcome::DestinationFailed);
    const std::string why = readOnly.Mounted() ? "Read-only file system" : "Permission denied";
    EXPECT_EQ(host.messages, std::vector<std::string>{" Destination file is not opened !! \n" + settings.strDestFolder
                                                      + "damaged.pdf: " + why});
    EXPECT_EQ(ReadFileBytes(source), kSource);
}

// A save that does not fit leaves nothing under the final name, or, after Yes to the
// overwrite question, the file that was there with its bytes; no temporary file stays.
TEST_F(HostileFiles, DestinationFolderFull)
{
    const std::string bytes = ObjectsSource(1);
    std::string source = MakeSource(bytes);
    TmpfsMount small(settings.strDestFolder, 0, "size=64k");
    if (!small.Mounted())
        GTEST_SKIP() << "a full destination needs a small tmpfs, which only root can mount";
    const std::string output = settings.strDestFolder + "damaged.pdf";
    const std::string old = "%PDF-1.4 the earlier copy\n";
    for (bool existing : {false, true}) {
        host.messages.clear();
        host.answerYes = existing;
        if (existing) {
            WriteFileBytes(output, old);
        }
        EXPECT_EQ(RunOn(source), Outcome::DestinationFailed);
        EXPECT_EQ(host.messages, std::vector<std::string>{" Destination file is not written !! \n" + output
                                                          + ": No space left on device"});
        EXPECT_EQ(OutputFolderEntries(),
                  existing ? std::vector<std::string>{"damaged.pdf"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_EQ(ReadFileBytes(output), old);
        }
    }
    EXPECT_TRUE(ReadFileBytes(source) == bytes);
}

// Ended half way through the copy of a large save, with a good part already written: the
// temporary file goes, and the file that was there keeps its bytes.
TEST_F(HostileFiles, EndInTheMiddleOfALargeSave)
{
    const std::string bytes = ObjectsSource(4);
    std::string source = MakeSource(bytes);
    TmpfsMount small(settings.strDestFolder, 0, "size=8m");
    const std::string output = settings.strDestFolder + "damaged.pdf";
    const std::string old = "%PDF-1.4 the earlier copy\n";
    WriteFileBytes(output, old);
    host.answerYes = true;
    uintmax_t writtenAtTheEnd = 0;
    ActingTarget stopper;
    stopper.actAtStep = 2;
    stopper.actAtPercent = 50;
    stopper.action = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(settings.strDestFolder))
            if (entry.path().filename() != "damaged.pdf")
                writtenAtTheEnd = entry.file_size();
        control.RequestEnd();
    };
    progress = &stopper;
    EXPECT_EQ(RunOn(source), Outcome::Stopped);
    EXPECT_GT(writtenAtTheEnd, uintmax_t{1} << 20);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(output), old);
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
}

// Another name of the source put at the final name while the job runs: the finished output
// never replaces it.
TEST_F(HostileFiles, FinalNameBecomesTheSourceDuringTheJob)
{
    std::string source = MakeSource(kSource);
    const std::string output = settings.strDestFolder + "damaged.pdf";
    ActingTarget linker;
    linker.action = [&] { ::link(source.c_str(), output.c_str()); };
    progress = &linker;
    EXPECT_EQ(RunOn(source), Outcome::DestinationFailed);
    EXPECT_EQ(host.messages, std::vector<std::string>{" Destination file is not written !! \n" + output
                                                      + ": it would be the source file itself"});
    EXPECT_EQ(ReadFileBytes(source), kSource);
    EXPECT_EQ(IdentityOfEntry(output), IdentityOfPath(source));
    EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{"damaged.pdf"});
}

// The job holds the source open: a deletion takes nothing from it.
TEST_F(HostileFiles, SourceDeletedWhileTheJobRuns)
{
    const std::string bytes = ObjectsSource(2);
    RepairRun undisturbed = Repair(bytes);
    ASSERT_EQ(undisturbed.result, 1);

    std::string source = MakeSource(bytes);
    std::filesystem::remove(lastJob.outputPath);
    ActingTarget deleter;
    deleter.action = [&] { ::unlink(source.c_str()); };
    progress = &deleter;
    EXPECT_EQ(RunOn(source), Outcome::Written);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(ReadFileBytes(lastJob.outputPath) == undisturbed.output);
}

// Sources read as a file system that cannot map files has them: through pread.
class UnmappedSources {
public:
    UnmappedSources() { SourceMapping::RefuseAll(true); }
    ~UnmappedSources() { SourceMapping::RefuseAll(false); }
    UnmappedSources(const UnmappedSources&) = delete;
    UnmappedSources& operator=(const UnmappedSources&) = delete;
};

// A source that cannot be mapped is repaired as one that can.
TEST_F(HostileFiles, UnmappedSourceGivesTheSameOutput)
{
    PdfWriter pages;
    pages.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pages.Object(2, "<</Type/Pages/Kids [3 0 R 5 0 R]/Count 2>>");
    pages.Object(3, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Contents 4 0 R>>");
    pages.Stream(4, "BT /F1 12 Tf 72 700 Td (one) Tj ET");
    pages.Object(5, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Contents 6 0 R>>");
    pages.Stream(6, std::string(3 << 20, 'q') + " Q");
    pages.Put("trailer\n<</Size 7/Root 1 0 R>>\n");
    for (const std::string& bytes : {kSource, ObjectsSource(5), pages.Bytes()}) {
        const RepairRun mapped = Repair(bytes);
        ASSERT_EQ(mapped.result, 1);
        UnmappedSources unmapped;
        const RepairRun read = Repair(bytes);
        EXPECT_EQ(read.result, 1);
        EXPECT_TRUE(read.output == mapped.output);
    }
}

// A source cut short or written over while the job reads it: bytes past a cut end read as
// zeros and bytes written over mix two files, so the job fails, whatever step it was in, and
// leaves nothing in the output folder; whether the source is mapped or not.
TEST_F(HostileFiles, SourceChangedWhileTheJobRuns)
{
    const std::string bytes = ObjectsSource(3);
    struct Case {
        const char* name;
        int step;
        std::function<void(const std::string& source)> change;
    };
    const std::vector<Case> cases = {
        {"CutDuringTheScan", 1, [](const std::string& source) { ::truncate(source.c_str(), 1 << 20); }},
        {"CutDuringTheCopy", 2, [](const std::string& source) { ::truncate(source.c_str(), 1 << 20); }},
        {"EmptiedDuringTheCopy", 2, [](const std::string& source) { ::truncate(source.c_str(), 0); }},
        {"WrittenOverInPlace", 2,
         [](const std::string& source) {
             int fd = ::open(source.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "\n9 0 obj\n", 9, 1 << 20), 9);
             ::close(fd);
         }},
        {"ReplacedUnderItsName", 2,
         [&bytes](const std::string& source) {
             WriteFileBytes(source + ".new", bytes);
             ::rename((source + ".new").c_str(), source.c_str());
         }},
    };
    auto runCase = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        const std::string source = MakeSource(bytes);
        // Long before the job: any write during it gives the file another modification time.
        const struct timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), earlier, 0), 0);
        host.messages.clear();
        ActingTarget changer;
        changer.actAtStep = c.step;
        changer.action = [&] { c.change(source); };
        progress = &changer;
        PDF_Repair engine;
        EXPECT_EQ(RunJob(source, engine).outcome, Outcome::SourceUnreadable);
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{" Source file is not read !! \nit changed during the repair"});
        EXPECT_EQ(engine.SystemReason(), "it changed during the repair");
        EXPECT_TRUE(OutputFolderEntries().empty());
    };
    for (const Case& c : cases)
        runCase(c);
    UnmappedSources unmapped;
    for (const Case& c : cases)
        runCase(c);
}

// Cut short during the scan and given its length and time back before the copy: the mapped
// source lost pages that the scan read as zeros, and the job fails all the same.
TEST_F(HostileFiles, SourceCutAndGrownBackDuringTheJob)
{
    const std::string bytes = ObjectsSource(3);
    const std::string source = MakeSource(bytes);
    const struct timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), earlier, 0), 0);
    struct CutThenRestore : ProgressTarget {
        void BeginStep(const std::string& label) override
        {
            if (label.find("Step 2") != std::string::npos && cut) {
                restore();
                cut = false;
            }
        }
        void SetPercent(int) override
        {
            if (!done) {
                ::truncate(path.c_str(), 1 << 20);
                done = cut = true;
            }
        }
        std::string path;
        std::function<void()> restore;
        bool done = false;
        bool cut = false;
    } changer;
    changer.path = source;
    changer.restore = [&] {
        ASSERT_EQ(::truncate(source.c_str(), static_cast<off_t>(bytes.size())), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), earlier, 0), 0);
    };
    progress = &changer;
    PDF_Repair engine;
    EXPECT_EQ(RunJob(source, engine).outcome, Outcome::SourceUnreadable);
    EXPECT_FALSE(changer.cut);
    EXPECT_EQ(host.messages, std::vector<std::string>{" Source file is not read !! \nit changed during the repair"});
    EXPECT_EQ(engine.SystemReason(), "it changed during the repair");
    EXPECT_TRUE(OutputFolderEntries().empty());
}

} // namespace
