// The job's peak memory stays below twice its recorded lists (objects, pages, /Kids references,
// trailers, cross-reference entries) plus a fixed amount, counted by an allocator that sees
// every operator new of this program. The source is read through fixed buffers, never held.
#include <filesystem>
#include <string>
#include <zlib.h>

#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "testsupport/AmplifyingSources.h"
#include "testsupport/PdfWriter.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// The reading, copying and writing buffers of a job (a few MiB), with room to spare.
constexpr size_t kFixedBuffers = 16 * kMiB;
// What one object stream may inflate to before the job gives it up.
constexpr size_t kStreamDecodeLimit = 64 * kMiB;

struct ListCounts {
    size_t objects = 0;
    size_t pages = 0;
    size_t kids = 0;
    size_t trailers = 0;
    size_t xref = 0;

    size_t Bytes() const
    {
        return objects * sizeof(ObjectRecord) + pages * sizeof(PageRecord) + kids * sizeof(KidRecord)
               + trailers * sizeof(TrailerRecord) + xref * sizeof(XrefEntry);
    }
};

// Object 1 holds a /Kids array naming every page; of objects 2 to `count`, every fourth is a
// page whose contents are the object after it, the others are small strings.
std::string ManyObjects(size_t count, ListCounts& lists)
{
    std::string kids;
    std::string body;
    for (size_t n = 2; n <= count; ++n) {
        std::string number = std::to_string(n);
        if (n % 4 == 2) {
            body += number + " 0 obj\n<</Type/Page/Parent 1 0 R/Contents " + std::to_string(n + 1) + " 0 R>>\nendobj\n";
            kids += number + " 0 R ";
            ++lists.pages;
        } else {
            body += number + " 0 obj\n(x)\nendobj\n";
        }
    }
    lists.objects = count;
    lists.kids = lists.pages;
    lists.trailers = 1;     // made by the job: the source has none
    lists.xref = count - 1; // object 1, the page-tree holder, is replaced
    return "%PDF-1.4\n1 0 obj\n<</Type/Pages/Kids [" + kids + "]>>\nendobj\n" + body;
}

// zlib data that inflates to `size` zero bytes.
std::string DeflatedZeros(size_t size)
{
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::string zeros(kMiB, '\0');
    std::string out;
    char buffer[1 << 16];
    for (size_t left = size;;) {
        size_t piece = std::min(left, zeros.size());
        left -= piece;
        zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
        zs.avail_in = static_cast<uInt>(piece);
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            result = deflate(&zs, flush);
            out.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
        if (result == Z_STREAM_END)
            break;
    }
    deflateEnd(&zs);
    return out;
}

// An object stream whose index names `count` objects, whose objects start at `first` and whose
// data is `data`.
std::string ObjectStreamSource(const std::string& count, const std::string& data, ListCounts& lists, size_t first = 10)
{
    lists.objects = 2;
    lists.pages = 1;
    lists.trailers = 1;
    lists.xref = 2;
    return "%PDF-1.5\n4 0 obj\n<</Type/Page>>\nendobj\n10 0 obj\n<</Type/ObjStm/N " + count + "/First "
           + std::to_string(first) + "/Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data
           + "\nendstream\nendobj\n";
}

class MemoryBound : public EngineTest {
protected:
    // The most the job held at once beyond what was held before it.
    size_t PeakOfJob(const std::string& source)
    {
        std::string path = MakeSource(source);
        PDF_Repair engine;
        const size_t before = AllocationCounter::Held();
        AllocationCounter::ResetPeak();
        const RepairResult result = RunJob(path, engine);
        EXPECT_EQ(result.outcome, RepairResult::Outcome::Written);
        EXPECT_TRUE(host.messages.empty());
        return AllocationCounter::Peak() - before;
    }
};

TEST_F(MemoryBound, SixHundredThousandObjects)
{
    ListCounts lists;
    const std::string source = ManyObjects(600000, lists);
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers)
        << "peak " << peak / kMiB << " MiB, lists " << lists.Bytes() / kMiB << " MiB";
}

// A gigabyte of zeros in a megabyte of zlib data: decoded only up to the stream's limit,
// then left as it is.
TEST_F(MemoryBound, DecompressionBomb)
{
    ListCounts lists;
    const std::string source = ObjectStreamSource("1", DeflatedZeros(1024 * kMiB), lists);
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers + kStreamDecodeLimit) << "peak " << peak / kMiB << " MiB";
}

// Forty object streams of a file of a few hundred KiB, each inflating to an object of 4 MB: the
// job decodes no more than it holds for a source that small (16 MiB: four of them), leaves the
// others as they are and says how many, and the output holds no more than that.
TEST_F(MemoryBound, ObjectStreamsBeyondWhatTheJobHolds)
{
    const std::string source = ManyObjectStreamsSource(40, 4000000);
    ASSERT_LT(source.size(), kMiB / 2);
    const std::string path = MakeSource(source);
    PDF_Repair engine;
    const size_t before = AllocationCounter::Held();
    AllocationCounter::ResetPeak();
    const RepairResult result = RunJob(path, engine);
    const size_t peak = AllocationCounter::Peak() - before;
    ASSERT_EQ(result.outcome, RepairResult::Outcome::Written) << result.message;
    EXPECT_EQ(engine.ObjectStreamsBeyondLimit(), 36u);
    // The page, the objects of four streams and the 36 streams left as they are.
    EXPECT_EQ(engine.ObjectsCopied(), 1u + 4u + 36u);
    EXPECT_LE(std::filesystem::file_size(result.outputPath), source.size() + 16 * kMiB);
    EXPECT_LE(peak, kFixedBuffers + kStreamDecodeLimit) << "peak " << peak / kMiB << " MiB";
}

// A copied Flate stream that inflates to 256 MiB of zeros and is cut short: checked piece by
// piece, up to its limit, without holding what it inflates to, and copied as it is.
TEST_F(MemoryBound, CutFlateBombInACopiedStream)
{
    std::string bomb = DeflatedZeros(256 * kMiB);
    bomb.resize(bomb.size() - 16);
    const std::string source = "%PDF-1.4\n4 0 obj\n<</Type/Page>>\nendobj\n10 0 obj\n<</Filter/FlateDecode/Length "
                               + std::to_string(bomb.size()) + ">>\nstream\n" + bomb + "\nendstream\nendobj\n";
    ListCounts lists;
    lists.objects = 2;
    lists.pages = 1;
    lists.trailers = 1;
    lists.xref = 2;
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers) << "peak " << peak / kMiB << " MiB";
}

// An index that claims a billion objects is not believed: nothing is reserved for them.
TEST_F(MemoryBound, ObjectStreamClaimingABillionObjects)
{
    ListCounts lists;
    const std::string source = ObjectStreamSource("1000000000", DeflatedZeros(1000), lists);
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers) << "peak " << peak / kMiB << " MiB";
}

// A thousand objects of an index share the offset of one object of 256 KiB: they are not made a
// thousand copies of it.
TEST_F(MemoryBound, IndexSharingOneOffsetManyTimes)
{
    std::string index;
    for (int number = 100; number < 1100; ++number)
        index += std::to_string(number) + " 0 ";
    const std::string object = "(" + std::string(256 * 1024, 'x') + ")";
    ListCounts lists;
    const std::string source = ObjectStreamSource("1000", Deflate(index + object), lists, index.size());
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers) << "peak " << peak / kMiB << " MiB";
}

// A predictor whose row (32 colours of 16 bits, 16 million columns: a gigabyte) is far larger
// than the data: no row is whole, and nothing is sized by the row, in a copied stream and in an
// object stream.
TEST_F(MemoryBound, PredictorRowLargerThanItsData)
{
    const std::string parms = "/DecodeParms <</Predictor 12/Colors 32/BitsPerComponent 16/Columns 16777216>>";
    const std::string data = DeflatedZeros(1000);
    ListCounts lists;
    lists.objects = 2;
    lists.pages = 1;
    lists.trailers = 1;
    lists.xref = 2;
    const std::string copied = "%PDF-1.4\n4 0 obj\n<</Type/Page>>\nendobj\n10 0 obj\n<</Filter/FlateDecode" + parms
                               + "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data
                               + "\nendstream\nendobj\n";
    std::string packed = ObjectStreamSource("1", data, lists);
    packed.insert(packed.find("/Filter"), parms);
    for (const std::string& source : {copied, packed}) {
        std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
        const size_t peak = PeakOfJob(source);
        EXPECT_LE(peak, 2 * lists.Bytes() + kFixedBuffers) << "peak " << peak / kMiB << " MiB";
    }
}

// A source whose every LF became CR LF, with a Flate stream of 30 MiB that is nothing but CR LF
// pairs (and the one before "endstream"): its restore holds the data and what it restores,
// never a record of each pair.
TEST_F(MemoryBound, LineEndRestoreOfAStreamOfCrLfPairs)
{
    const size_t pairs = 15 * kMiB;
    std::string data;
    data.reserve(2 * pairs + 2);
    for (size_t i = 0; i <= pairs; ++i)
        data += "\r\n";
    const std::string source =
        "%PDF-1.4\r\n4 0 obj\r\n<</Type/Page>>\r\nendobj\r\n10 0 obj\r\n<</Filter/FlateDecode/Length "
        + std::to_string(pairs) + ">>\r\nstream\r\n" + data + "endstream\r\nendobj\r\n";
    const size_t peak = PeakOfJob(source);
    EXPECT_LE(peak, 2 * data.size() + kFixedBuffers) << "peak " << peak / kMiB << " MiB";
}

} // namespace
