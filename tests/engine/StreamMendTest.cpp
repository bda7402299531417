// Streams mended in the copy so that strict readers accept them: a /Length that misses
// "endstream", a stream cut off by the end of the source, Flate data that fails part-way.
// The expected outputs were worked out by hand from the rebuilt file's layout: header (14
// bytes), copied objects newest first, page-tree root, catalog, table by number, trailer.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "EngineTestSupport.h"
#include "TestPdf.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

// Catalog 1, page-tree node 2 and page 3 of a little file whose content stream 4 follows.
const std::string kHead = "%PDF-1.4\n"
                          "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                          "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
                          "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n";
const std::string kTrailer = "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n0\n%%EOF\n";
const std::string kStream4 = "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\nendobj\n";
const std::string kPage3 = "3 0 obj\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\nendobj\n";

// The rebuilt little file: stream 4 at 14, page 3 at 66, the new root 6 at 124, catalog 1 at
// 190. Whatever the source's stream 4 looked like, once mended it is kStream4.
const std::string kSmallOutput = kHeader + kStream4 + kPage3
                                 + "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                                   "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
                                   "\nxref\n0 7\n"
                                 + kFree + "0000000190 00000 n \n" + kFree
                                 + "0000000066 00000 n \n0000000014 00000 n \n" + kFree
                                 + "0000000124 00000 n \n"
                                   " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n237\n%%EOF\n";

struct MendRun {
    int result = 0;
    std::string output;
    uint64_t mended = 0;
};

class StreamMendTest : public EngineTest {
protected:
    MendRun RepairCounting(const std::string& bytes)
    {
        std::string source = MakeSource(bytes);
        // A second run in one test must not meet the overwrite question.
        std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
        PDF_Repair engine;
        MendRun run;
        run.result = RunJob(source, engine).Written() ? 1 : 0;
        run.output = ReadFileBytes(lastJob.outputPath);
        run.mended = engine.StreamsMended();
        return run;
    }
};

// zlib data of first and second, with bytes damaged where the second part's data begins: the
// first part inflates whole, then zlib fails (a full flush sets the second part apart). The
// damage spans more than one byte, so no byte set back mends it.
std::string DamagedFlate(const std::string& first, const std::string& second)
{
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::string out(compressBound(first.size() + second.size()) + 64, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(first.data()));
    zs.avail_in = static_cast<uInt>(first.size());
    deflate(&zs, Z_FULL_FLUSH);
    const size_t boundary = out.size() - zs.avail_out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(second.data()));
    zs.avail_in = static_cast<uInt>(second.size());
    deflate(&zs, Z_FINISH);
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    // A block header of type 3, which does not exist, over the next one too.
    out[boundary] = static_cast<char>(out[boundary] | 0x07);
    out[boundary + 1] = static_cast<char>(out[boundary + 1] | 0x07);
    return out;
}

// The whole lines of text that the first `at` bytes of zlib data inflate to, as zlib itself
// gives them from those bytes alone.
std::string LinesInflatedFrom(const std::string& data, size_t at)
{
    z_stream zs{};
    inflateInit(&zs);
    std::string out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(at);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_SYNC_FLUSH);
    out.resize(out.size() - zs.avail_out);
    inflateEnd(&zs);
    return out.substr(0, out.find_last_of('\n') + 1);
}

// The data of the first stream of a rebuilt file, as its /Length counts it.
std::string FirstStreamData(const std::string& output)
{
    const size_t key = output.find("/Length ") + 8;
    const size_t length = std::stoul(output.substr(key));
    return output.substr(output.find("stream\n", key) + 7, length);
}

} // namespace

// Each source's stream 4 is mended into the well-formed one: the rebuilt file is the little
// file's, byte for byte, and its table points at the objects where they now lie.
TEST_F(StreamMendTest, MendedStreamsGiveTheSoundFile)
{
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"LengthTooLong", kHead + "4 0 obj\n<</Length 99>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"LengthTooShort", kHead + "4 0 obj\n<</Length 2>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"LengthOfManyDigits",
         kHead + "4 0 obj\n<</Length 123456789012>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"LengthBeyondAnyNumber",
         kHead + "4 0 obj\n<</Length 99999999999999999999999>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"NegativeLength", kHead + "4 0 obj\n<</Length -5>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"LengthNotANumber", kHead + "4 0 obj\n<</Length (five)>>\nstream\nBT ET\nendstream\nendobj\n" + kTrailer},
        {"WrongLengthAndCrLfBeforeEndstream",
         kHead + "4 0 obj\n<</Length 3>>\nstream\nBT ET\r\nendstream\nendobj\n" + kTrailer},
        // Cut off by the end of the source: closed around the bytes that are left.
        {"CutInTheData", kHead + "4 0 obj\n<</Length 5>>\nstream\nBT ET"},
        {"CutInEndstream", kHead + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstr"},
        {"CutBeforeEndobj", kHead + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstream\n"},
        {"CutWithoutLength", kHead + "4 0 obj\n<<>>\nstream\nBT ET\n"},
        {"CutWithWrongLength", kHead + "4 0 obj\n<</Length 4000>>\nstream\nBT ET"},
        // "endstream" damaged while endobj survived: the length that fits is believed.
        {"EndstreamKeywordDamaged", kHead + "4 0 obj\n<</Length 5>>\nstream\nBT ET\nendstrXam\nendobj\n" + kTrailer},
    };
    for (const auto& c : cases) {
        MendRun run = RepairCounting(c.source);
        EXPECT_EQ(run.result, 1) << c.name;
        EXPECT_EQ(run.output, kSmallOutput) << c.name;
        EXPECT_EQ(run.mended, 1u) << c.name;
    }
}

// Sound streams are copied byte for byte and nothing counts as mended: a direct length, an
// indirect one that names the right length, a missing /Length (nothing to compare), lengths
// that count the line end too, and "stream" words inside a dictionary and inside the data.
TEST_F(StreamMendTest, SoundStreamsStayAsTheyAre)
{
    const std::string objects[] = {
        kStream4,
        "4 0 obj\n<</Length 6>>\nstream\nBT ET\nendstream\nendobj\n",
        "4 0 obj\n<</Length 7>>\r\nstream\r\nBT ET\r\nendstream\r\nendobj\n",
        "4 0 obj\n<</L 1>>\nstream\nBT ET\nendstream\nendobj\n",
        "4 0 obj\n<</S (stream endstream)/Length 16>>\nstream\nstream\rendstrea\nendstream\nendobj\n",
        "4 0 obj\n<</Length 5 0 R>>\nstream\nBT ET\nendstream\nendobj\n5 0 obj\n5\nendobj\n",
    };
    for (const std::string& object : objects) {
        MendRun run = RepairCounting(kHead + object + kTrailer);
        EXPECT_EQ(run.result, 1) << object;
        EXPECT_NE(run.output.find(object.substr(0, object.find("endobj\n") + 7)), std::string::npos) << object;
        EXPECT_EQ(run.mended, 0u) << object;
    }
    EXPECT_EQ(RepairCounting(kHead + kStream4 + kTrailer).output, kSmallOutput);
}

// An indirect /Length whose object names the wrong length: the real one is written in its
// place. Object 5 at 14, stream 4 at 31, page 3 at 83, root 7 at 141, catalog 1 at 207.
TEST_F(StreamMendTest, WrongIndirectLengthBecomesDirect)
{
    MendRun run = RepairCounting(kHead + "4 0 obj\n<</Length 5 0 R>>\nstream\nBT ET\nendstream\nendobj\n"
                                 + "5 0 obj\n9\nendobj\ntrailer\n<</Size 6/Root 1 0 R>>\n");
    EXPECT_EQ(run.mended, 1u);
    EXPECT_EQ(run.output, kHeader + "5 0 obj\n9\nendobj\n" + kStream4
                              + "3 0 obj\n<</Type/Page/Parent 7 0 R/Contents 4 0 R>>\nendobj\n"
                                "7 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                                "1 0 obj\n<</Type/Catalog/Pages 7 0 R\n>>\nendobj\n"
                                "\nxref\n0 8\n"
                              + kFree + "0000000207 00000 n \n" + kFree + "0000000083 00000 n \n"
                              + "0000000031 00000 n \n0000000014 00000 n \n" + kFree + "0000000141 00000 n \n"
                              + " \ntrailer\n<< \n/Size 8 \n/Root 1 0 R  \r\n>>\nstartxref\n254\n%%EOF\n");
}

// Flate data damaged after its first part: the stream is compressed again from what inflates
// before the fault, its /Length follows, and the rest of its object stays as it was.
TEST_F(StreamMendTest, FailingFlateKeepsWhatInflates)
{
    const std::string first = TextLines("kept", 40);
    const std::string data = DamagedFlate(first, TextLines("lost", 40));
    MendRun run = RepairCounting(kHead + "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(data.size())
                                 + ">>\nstream\n" + data + "\nendstream\nendobj\n" + kTrailer);
    EXPECT_EQ(run.mended, 1u);
    const std::string opening = kHeader + "4 0 obj\n<</Filter/FlateDecode/Length ";
    ASSERT_EQ(run.output.substr(0, opening.size()), opening);
    const size_t digits = run.output.find(">>", opening.size());
    const size_t length = std::stoul(run.output.substr(opening.size(), digits - opening.size()));
    const size_t dataStart = digits + std::string(">>\nstream\n").size();
    EXPECT_EQ(run.output.substr(digits, dataStart - digits), ">>\nstream\n");
    EXPECT_EQ(Inflate(run.output.substr(dataStart, length)), first);
    const std::string after = "\nendstream\nendobj\n3 0 obj";
    EXPECT_EQ(run.output.substr(dataStart + length, after.size()), after);
}

// Zeros written over Flate data: the inflater runs on through them, replaying what it made
// before, and then reads the data after them out of step. The stream ends with the whole lines
// that inflated before the zeros, wherever they lie: in the middle, at the start (nothing is
// left: an empty stream), over the end. A short run of zeros is no such damage: there the
// stream keeps what inflates before the fault, as any other.
TEST_F(StreamMendTest, ZeroedRunEndsTheStream)
{
    const std::string text = TextLines("Zeroed", 60);
    const std::string sound = Deflate(text);
    const struct {
        const char* name;
        size_t at;
        size_t size;
    } cases[] = {
        {"middle", sound.size() / 2, 64},
        {"start", 0, 64},
        {"over the end", sound.size() * 2 / 3, sound.size() - sound.size() * 2 / 3},
    };
    for (const auto& c : cases) {
        std::string data = sound;
        data.replace(c.at, c.size, std::string(c.size, '\0'));
        MendRun run = RepairCounting(kHead + "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(data.size())
                                     + ">>\nstream\n" + data + "\nendstream\nendobj\n" + kTrailer);
        EXPECT_EQ(run.mended, 1u) << c.name;
        EXPECT_EQ(Inflate(FirstStreamData(run.output)), LinesInflatedFrom(sound, c.at)) << c.name;
    }
    ASSERT_FALSE(LinesInflatedFrom(sound, sound.size() / 2).empty());

    std::string shortRun = sound;
    shortRun.replace(sound.size() / 2, 31, std::string(31, '\0'));
    MendRun run = RepairCounting(kHead + "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(shortRun.size())
                                 + ">>\nstream\n" + shortRun + "\nendstream\nendobj\n" + kTrailer);
    const std::string kept = Inflate(FirstStreamData(run.output));
    EXPECT_GT(kept.size(), LinesInflatedFrom(sound, sound.size() / 2).size());
}

// Flate data cut short inside a line, and Flate data that inflates to nothing: the first is
// compressed again up to its last whole line; the second is left as it is, and so is a Flate
// stream of an encrypted file, whose data cannot be inflated here.
TEST_F(StreamMendTest, FlateCutShortAndFlateThatCannotBeRead)
{
    const std::string text = TextLines("line", 30);
    const std::string whole = Deflate(text);
    const std::string cut = whole.substr(0, whole.size() * 2 / 3);
    MendRun run = RepairCounting(kHead + "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(cut.size())
                                 + ">>\nstream\n" + cut + "\nendstream\nendobj\n" + kTrailer);
    EXPECT_EQ(run.mended, 1u);
    const size_t dataStart = run.output.find("stream\n") + 7;
    const size_t dataEnd = run.output.find("\nendstream", dataStart);
    const std::string kept = Inflate(run.output.substr(dataStart, dataEnd - dataStart));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_EQ(text.substr(0, kept.size()), kept);

    const std::string garbage = "4 0 obj\n<</Filter/FlateDecode/Length 9>>\nstream\nnot zlib!\nendstream\nendobj\n";
    const std::string encrypted = "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(cut.size()) + ">>\nstream\n"
                                  + cut + "\nendstream\nendobj\n";
    const std::pair<std::string, std::string> untouched[] = {
        {garbage, kTrailer},
        {encrypted, "trailer\n<</Size 5/Root 1 0 R/Encrypt 9 0 R>>\n"},
    };
    for (const auto& [object, trailer] : untouched) {
        MendRun same = RepairCounting(kHead + object + trailer);
        EXPECT_NE(same.output.find(object), std::string::npos);
        EXPECT_EQ(same.mended, 0u);
    }
}

// Hostile stream objects are copied or mended without harm: a /Length that names the stream
// itself, a dictionary that never closes, "stream" without a line end, a header of "stream"
// words, and a stream dictionary far past the first bytes of its object.
TEST_F(StreamMendTest, HostileStreamObjects)
{
    const std::string objects[] = {
        "4 0 obj\n<</Length 4 0 R>>\nstream\nBT ET\nendstream\nendobj\n",
        "4 0 obj\n<</Length 5 stream\nBT ET\nendstream\nendobj\n",
        "4 0 obj\n<</Length 5>>streamBT ET\nendstream\nendobj\n",
        "4 0 obj stream stream\nstream\nendstream endstream\nendobj\n",
        "4 0 obj\n" + std::string(20000, ' ') + "<</Length 1>>\nstream\nBT ET\nendstream\nendobj\n",
    };
    for (const std::string& object : objects) {
        MendRun run = RepairCounting(kHead + object + kTrailer);
        EXPECT_EQ(run.result, 1);
        EXPECT_TRUE(host.messages.empty());
    }
    // Named by itself, the length cannot be read: the stream is sound, so it stays.
    EXPECT_EQ(RepairCounting(kHead + objects[0] + kTrailer).mended, 0u);
}

namespace {

using MendedReadable = ReaderCheckedTest;

// Catalog 1, page tree 2, font 3, pages 4 and 6 with contents 5 and 7; the second page's
// content stream is the one each test damages.
PdfWriter TwoPages(const std::string& secondContents)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Object(4, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 5 0 R>>");
    pdf.Stream(5, TextLines("first", 3));
    pdf.Object(6, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 7 0 R>>");
    pdf.Object(7, secondContents);
    return pdf;
}

} // namespace

// The mended files pass qpdf --check without a warning, and the surviving text is read.
TEST_F(MendedReadable, MendedStreamsAreAccepted)
{
    const std::string data = DamagedFlate(TextLines("kept", 20), TextLines("lost", 20));
    PdfWriter flate =
        TwoPages("<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    flate.Xref("/Root 1 0 R");
    ExpectReadable(flate.Bytes(), 2, {"first 2", "kept 19"});

    const std::string text = TextLines("second", 5);
    PdfWriter length = TwoPages("<</Length 900>>\nstream\n" + text + "\nendstream");
    length.Xref("/Root 1 0 R");
    ExpectReadable(length.Bytes(), 2, {"first 0", "second 4"});

    const std::string cut = TwoPages("<</Length 900>>\nstream\n" + text).Bytes();
    ExpectReadable(cut.substr(0, cut.size() - 10), 2, {"first 0", "second 3"});
}

// A page whose content had zeros written over it shows the lines before them, each once: no
// text the zeros made the inflater replay.
TEST_F(MendedReadable, ZeroedContentShowsTheLinesBeforeTheZeros)
{
    const std::string sound = Deflate(TextLines("Zeroed", 60));
    std::string data = sound;
    data.replace(sound.size() / 2, 64, std::string(64, '\0'));
    PdfWriter pdf =
        TwoPages("<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    pdf.Xref("/Root 1 0 R");
    const std::string before = LinesInflatedFrom(sound, sound.size() / 2);
    const auto lines = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    ASSERT_GT(lines, 2);
    std::string shown;
    for (int i = 0; i < lines; ++i)
        shown += (i > 0 ? "\n" : "") + std::string("Zeroed ") + std::to_string(i);
    ExpectReadable(pdf.Bytes(), 2);
    ExpectPageTexts({"first 0\nfirst 1\nfirst 2", shown});
}
