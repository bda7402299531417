// Sources of a hundred megabytes and more, run by ctest under the label "large": a sparse
// source beyond 4 GiB, a hundred megabytes without a line break, pages that name a hundred
// thousand content streams. Each output is compared whole; each source must be unchanged.
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include "EngineTestSupport.h"
#include "OutputSizeLimit.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

std::string Repeat(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string Entry(size_t offset)
{
    std::string digits = std::to_string(offset);
    return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
}

// True when the file at path holds head, then zeros up to `tailAt`, then tail, and nothing more.
// The zeros are a hole of the sparse file: it must still be one (no data from the head's block
// to the tail's block), which spares reading 4 GiB.
bool SparseFileHolds(const std::string& path, const std::string& head, uint64_t tailAt, const std::string& tail)
{
    const uint64_t size = tailAt + tail.size();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    auto read = [fd](uint64_t offset, size_t n) {
        std::string bytes(n, '\0');
        ssize_t got = ::pread(fd, bytes.data(), n, static_cast<off_t>(offset));
        bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return bytes;
    };
    const uint64_t headBlocksEnd = (head.size() + 4095) & ~uint64_t{4095};
    const uint64_t dataAfterHead = static_cast<uint64_t>(::lseek(fd, static_cast<off_t>(headBlocksEnd), SEEK_DATA));
    const uint64_t firstTailBlock = tailAt & ~uint64_t{4095};
    bool holds = read(0, headBlocksEnd) == head + std::string(headBlocksEnd - head.size(), '\0')
                 && dataAfterHead >= firstTailBlock
                 && read(firstTailBlock, static_cast<size_t>(tailAt - firstTailBlock))
                        == std::string(tailAt - firstTailBlock, '\0')
                 && read(tailAt, tail.size() + 1) == tail && static_cast<uint64_t>(::lseek(fd, 0, SEEK_END)) == size;
    ::close(fd);
    return holds;
}

// No output here comes near this; a regression that made one grow with the square of its
// source must fail, not fill the disk. The sources themselves are written before it is set.
constexpr rlim_t kOutputLimit = rlim_t{256} << 20;

using LargeSources = EngineTest;

// Objects 3, 4 and 2 and the trailer lie beyond 4 GiB, after a hole of zeros. 4 and 3 are
// copied from there; page 3's /Parent names the new root 6; catalog 1 keeps its number.
TEST_F(LargeSources, SourceBeyondFourGibibytes)
{
    const std::string head = "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    const uint64_t tailAt = (uint64_t{4} << 30) + 1000;
    const std::string tail = "\n3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n"
                             "4 0 obj\n<</Length 2>>stream\nq\nendstream\nendobj\n"
                             "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
                             "trailer\n<</Size 5/Root 1 0 R>>\n";
    const std::string source = dir.Path("src/") + "damaged.pdf";
    {
        std::ofstream out(source, std::ios::binary);
        out << head;
        out.seekp(static_cast<std::streamoff>(tailAt));
        out << tail;
    }
    PDF_Repair engine;
    {
        OutputSizeLimit limit(kOutputLimit);
        ASSERT_TRUE(RunJob(source, engine).Written());
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(lastJob.outputPath),
              kHeader + "4 0 obj\n<</Length 2>>stream\nq\nendstream\nendobj\n"
                  + "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n"
                  + "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                  + "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n" + "\nxref\n0 7\n" + kFree + Entry(185) + kFree
                  + Entry(61) + Entry(14) + kFree + Entry(119)
                  + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n232\n%%EOF\n");
    EXPECT_TRUE(SparseFileHolds(source, head, tailAt, tail)) << "the source changed";
}

// "x", then "1 0 obj <</Type/Page/Contents 1 0 R>> endobj " over and over, with no line break.
// The first header lies before offset 8 and is not seen; every later one reads as number 1,
// from the line that begins at offset 1. The first object runs from there; each later one
// starts after the endobj before it, not at the line's beginning, so the output stays about
// the size of the source. All units hold a page 1, which is listed once.
TEST_F(LargeSources, HundredMegabytesWithoutALineBreak)
{
    const std::string unit = "1 0 obj <</Type/Page/Contents 1 0 R>> endobj ";
    const size_t units = 100000000 / unit.size() + 1;
    const std::string bytes = "x" + Repeat(unit, units);

    const std::string later = " 1 0 obj <</Type/Page/Contents 1 0 R>> endobj\n";
    const std::string first = unit + "1 0 obj <</Type/Page/Contents 1 0 R>> endobj\n";
    const size_t pages = 14 + later.size() * (units - 2) + first.size();
    const size_t catalog = pages + 38 + 6 + 10 + 1 + 11;
    const std::string expected = kHeader + Repeat(later, units - 2) + first
                                 + "3 0 obj\n<< \n   /Type /Pages\n   /Kids [1 0 R  ]\n/Count 1\n>>\nendobj\n"
                                 + "4 0 obj\n<</Type/Catalog/Pages 3 0 R\n>>\nendobj\n" + "\nxref\n0 5\n" + kFree
                                 + Entry(14) + kFree + Entry(pages) + Entry(catalog)
                                 + " \ntrailer\n<< \n/Size 5 \n/Root 4 0 R  \r\n>>\nstartxref\n"
                                 + std::to_string(catalog + 47) + "\n%%EOF\n";

    OutputSizeLimit limit(kOutputLimit);
    RepairRun run = Repair(bytes);
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(run.output == expected) << "output of " << run.output.size() << " bytes, expected " << expected.size();
    EXPECT_TRUE(ReadFileBytes(dir.Path("src/damaged.pdf")) == bytes) << "the source changed";
}

// Pages 1, 2 and 3 each name the content streams 10 to 100009; stream 100009 is missing, and
// page 3 names it. Pages 1 and 2 are listed, page 3 is left out.
TEST_F(LargeSources, PagesNamingAHundredThousandContentStreams)
{
    std::string contents;
    for (int n = 10; n < 100009; ++n)
        contents += std::to_string(n) + " 0 R ";
    std::string bytes = "%PDF-1.4\n";
    bytes += "1 0 obj\n<</Type/Page/Contents [" + contents + "]>>\nendobj\n";
    bytes += "2 0 obj\n<</Type/Page/Contents [" + contents + "]>>\nendobj\n";
    bytes += "3 0 obj\n<</Type/Page/Contents [" + contents + "100009 0 R]>>\nendobj\n";
    for (int n = 10; n < 100009; ++n)
        bytes += std::to_string(n) + " 0 obj\n()\nendobj\n";

    OutputSizeLimit limit(kOutputLimit);
    RepairRun run = Repair(bytes);
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_NE(run.output.find("\n100010 0 obj\n<< \n   /Type /Pages\n   /Kids [1 0 R 2 0 R  ]\n/Count 2\n>>\nendobj\n"),
              std::string::npos);
    EXPECT_TRUE(ReadFileBytes(dir.Path("src/damaged.pdf")) == bytes) << "the source changed";
}

} // namespace
