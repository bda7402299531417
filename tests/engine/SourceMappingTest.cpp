// The source read in place: a file cut short under its mapping reads as zeros past the cut and
// is told as changed, even once it looks as it did; a bus error anywhere else is left alone.
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "EngineTestSupport.h"
#include "core/SourceFile.h"
#include "core/SourceReader.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Bytes that are never zero and differ from place to place.
std::string Pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    return bytes;
}

void SetEarlierTime(const std::string& path)
{
    const struct timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), earlier, 0), 0);
}

TEST(SourceMapping, CutUnderTheReaderReadsAsZerosAndIsToldAfterItGrewBack)
{
    TempDir dir;
    const std::string path = dir.Path("source.pdf");
    // Several of the reader's windows, and a length that is no whole number of pages.
    const std::string bytes = Pattern(9 * kMiB + 123);
    WriteFileBytes(path, bytes);
    SetEarlierTime(path);
    SourceFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_NE(file.Mapping().Data(), nullptr);
    SourceReader reader(file);
    reader.Begin(file.Length());
    // The whole file, and zeros past its end.
    std::vector<uint8_t> read(bytes.size() + 100, 0xFF);
    reader.Read(0, read.data(), read.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin()));
    EXPECT_EQ(std::count(read.begin() + static_cast<std::ptrdiff_t>(bytes.size()), read.end(), 0), 100);
    int error = -1;
    EXPECT_TRUE(file.Unchanged(error));

    const size_t cut = 2 * kMiB + 5;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    // Across the cut and far past it, from the front and from the back.
    std::vector<uint8_t> around(64, 0xFF);
    reader.Read(cut - 32, around.data(), around.size());
    EXPECT_TRUE(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(cut - 32),
                           bytes.begin() + static_cast<std::ptrdiff_t>(cut), around.begin()));
    EXPECT_EQ(std::count(around.begin() + 32, around.end(), 0), 32);
    EXPECT_EQ(reader.At(bytes.size() - 1), 0);
    uint64_t covered = 0;
    const uint8_t* far = reader.Sequential(6 * kMiB, covered);
    EXPECT_GT(covered, 6 * kMiB);
    EXPECT_EQ(far[0], 0);
    EXPECT_EQ(reader.At(cut - 1), static_cast<uint8_t>(bytes[cut - 1]));
    EXPECT_FALSE(file.Unchanged(error));
    EXPECT_EQ(error, 0);

    // Its old length and time again: still not the file that was read.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size())), 0);
    SetEarlierTime(path);
    EXPECT_FALSE(file.Unchanged(error));
    EXPECT_EQ(error, 0);
    reader.Finish();
}

// A file system that cannot map files: the file is read through pread, the same bytes.
TEST(SourceMapping, RefusedMappingReadsTheSameBytes)
{
    TempDir dir;
    const std::string path = dir.Path("source.pdf");
    const std::string bytes = Pattern(3 * kMiB + 77);
    WriteFileBytes(path, bytes);
    SourceMapping::RefuseAll(true);
    SourceFile file;
    const bool opened = file.Open(path);
    SourceMapping::RefuseAll(false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.Mapping().Data(), nullptr);
    SourceReader reader(file);
    reader.Begin(file.Length());
    std::vector<uint8_t> read(bytes.size() + 16, 0xFF);
    reader.Read(0, read.data(), read.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin()));
    EXPECT_EQ(std::count(read.begin() + static_cast<std::ptrdiff_t>(bytes.size()), read.end(), 0), 16);
    EXPECT_EQ(reader.At(2 * kMiB + 1), static_cast<uint8_t>(bytes[2 * kMiB + 1]));
    reader.Finish();
}

// The codes the child below ends with when it could not set up the fault, or outlived it.
constexpr int kNotMapped = 2;
constexpr int kNotCut = 3;
constexpr int kOutlived = 4;

// Killed by the signal, or ended by a sanitizer that took the signal over and reported it.
bool EndedByBusError(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGBUS;
    const int code = WEXITSTATUS(status);
    return code != 0 && code != kNotMapped && code != kNotCut && code != kOutlived;
}

// With the handler in place (a source is mapped), a bus error that is not a source's still ends
// the process: a fault in another mapping, and the signal sent by a process.
TEST(SourceMappingDeathTest, BusErrorElsewhereStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string source = dir.Path("source.pdf");
    const std::string other = dir.Path("other.bin");
    WriteFileBytes(source, Pattern(8192));
    WriteFileBytes(other, Pattern(8192));
    auto withSourceMapped = [&](const std::function<void()>& fault) {
        SourceFile file;
        if (!file.Open(source) || file.Mapping().Data() == nullptr)
            ::_exit(kNotMapped);
        fault();
        ::_exit(kOutlived);
    };
    EXPECT_EXIT(withSourceMapped([&] {
                    const int fd = ::open(other.c_str(), O_RDONLY);
                    auto* bytes =
                        static_cast<volatile const char*>(::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0));
                    if (::truncate(other.c_str(), 0) != 0)
                        ::_exit(kNotCut);
                    (void)bytes[4096];
                }),
                EndedByBusError, "");
    EXPECT_EXIT(withSourceMapped([] { ::kill(::getpid(), SIGBUS); }), EndedByBusError, "");
}

} // namespace
