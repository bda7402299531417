// Flate data with one damaged byte: the byte is found again and set back, so the stream is the
// source's own again (not data compressed anew), within bounds a hostile file cannot stretch.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestPdf.h"
#include "core/FlateByteRestore.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Where a byte of zlib data of `size` bytes is damaged: its two header bytes, its deflate data
// and its Adler-32 (the last four bytes). The header's flags byte names a compression level
// only to inform: any flags the header check accepts are as good, so only the text is sure to
// come back there.
struct Damage {
    const char* where;
    size_t at;
    bool bExact = true;
};

std::vector<Damage> DamagesOf(size_t size)
{
    return {{"header, method", 0},
            {"header, flags", 1, false},
            {"deflate data, near the start", 9},
            {"deflate data, middle", size / 2},
            {"deflate data, last byte", size - 5},
            {"checksum", size - 2}};
}

// The stream of a one-page file's content; the rest around it as PdfWriter lays it out.
std::string OnePage(const std::string& data)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 5 0 R>>>>/Contents 4 0 R>>");
    pdf.Object(4,
               "<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    pdf.Object(5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

class FlateByteRestore : public ReaderCheckedTest {
protected:
    struct Run {
        std::string output;
        uint64_t mended = 0;
        uint64_t found = 0;
    };
    Run Repair(const std::string& bytes)
    {
        std::string source = MakeSource(bytes);
        std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
        PDF_Repair engine;
        Run run;
        EXPECT_TRUE(RunJob(source, engine).Written());
        run.output = ReadFileBytes(lastJob.outputPath);
        run.mended = engine.StreamsMended();
        run.found = engine.BytesFoundAgain();
        return run;
    }
};

} // namespace

// Wherever the byte lies, the data comes back as it was.
TEST(FlateByteRestoreData, DamagedByteIsSetBack)
{
    const std::vector<uint8_t> sound = Bytes(Deflate(TextLines("Found", 30)));
    for (const Damage& damage : DamagesOf(sound.size())) {
        for (int change : {0x01, 0x5A, 0xFF}) {
            std::vector<uint8_t> data = sound;
            data[damage.at] = static_cast<uint8_t>(data[damage.at] ^ change);
            ByteRestoreWork work;
            EXPECT_TRUE(RestoreChangedByte(data, work)) << damage.where << " ^ " << change;
            if (damage.bExact) {
                EXPECT_EQ(data, sound) << damage.where << " ^ " << change;
            } else {
                EXPECT_EQ(Inflate(std::string(data.begin(), data.end())), TextLines("Found", 30)) << damage.where;
            }
        }
    }
}

// Data that inflates needs nothing, and damage that no one byte undoes is left as it is.
TEST(FlateByteRestoreData, NothingIsClaimedWithoutProof)
{
    const std::vector<uint8_t> sound = Bytes(Deflate(TextLines("Found", 30)));
    std::vector<uint8_t> data = sound;
    ByteRestoreWork work;
    EXPECT_FALSE(RestoreChangedByte(data, work));
    EXPECT_EQ(work.nJobTries, kJobByteRestoreTries);
    data[sound.size() / 3] ^= 0x21;
    data[sound.size() / 2] ^= 0x42;
    const std::vector<uint8_t> damaged = data;
    EXPECT_FALSE(RestoreChangedByte(data, work));
    EXPECT_EQ(data, damaged);
    for (std::string other : {std::string("not zlib data at all"), Deflate(TextLines("Cut", 30)).substr(0, 100)}) {
        data = Bytes(other);
        EXPECT_FALSE(RestoreChangedByte(data, work));
        EXPECT_EQ(data, Bytes(other));
    }
}

// A hostile file of many damaged streams that no byte mends: each stream's search stays within
// its own tries and work, the job's allowance bounds them all, and once it is spent nothing is
// searched, not even data that one byte would mend.
TEST(FlateByteRestoreData, SearchesAreBounded)
{
    std::vector<uint8_t> hostile = Bytes(Deflate(TextLines("Hostile", 400)));
    for (size_t at = 40; at < hostile.size(); at += 97)
        hostile[at] ^= 0x5A;
    ByteRestoreWork work;
    int streams = 0;
    while (work.nJobTries > 0 && work.nJobWork > 0 && streams < 1000) {
        const uint64_t tries = work.nJobTries;
        const uint64_t spent = work.nJobWork;
        std::vector<uint8_t> data = hostile;
        EXPECT_FALSE(RestoreChangedByte(data, work));
        EXPECT_GT(tries - work.nJobTries, 0u);
        EXPECT_LE(tries - work.nJobTries, kByteRestoreTries);
        // A try may overrun the bound by what one call into zlib makes.
        EXPECT_LE(spent - work.nJobWork, kByteRestoreWork + (uint64_t{1} << 16));
        ++streams;
    }
    EXPECT_LT(streams, 1000);
    EXPECT_GE(streams, 2);
    const std::vector<uint8_t> sound = Bytes(Deflate(TextLines("Found", 30)));
    std::vector<uint8_t> data = sound;
    data[sound.size() / 2] ^= 0x5A;
    EXPECT_FALSE(RestoreChangedByte(data, work));
}

// In a file, the content stream comes back as the source had it: the rebuilt file is byte for
// byte what the undamaged source gives, the count says one byte was found again, and the
// page's text is read to its end.
TEST_F(FlateByteRestore, FileIsRebuiltAsFromTheUndamagedSource)
{
    const std::string sound = Deflate(TextLines("Found", 30));
    const Run undamaged = Repair(OnePage(sound));
    EXPECT_EQ(undamaged.mended, 0u);
    EXPECT_EQ(undamaged.found, 0u);
    for (const Damage& damage : DamagesOf(sound.size())) {
        std::string data = sound;
        data[damage.at] = static_cast<char>(data[damage.at] ^ 0x5A);
        const Run run = Repair(OnePage(data));
        if (damage.bExact) {
            EXPECT_EQ(run.output, undamaged.output) << damage.where;
        }
        EXPECT_EQ(run.mended, 1u) << damage.where;
        EXPECT_EQ(run.found, 1u) << damage.where;
    }
    std::string data = sound;
    data[sound.size() / 2] ^= 0x5A;
    ExpectReadable(OnePage(data), 1, {"Found 0", "Found 29"});
}

// An object stream holding the page tree, the page and its font: with a damaged byte none of
// them would be read; found again, every object is there and the page's text is read.
TEST_F(FlateByteRestore, ObjectStreamComesBackWhole)
{
    std::string packed = ObjectStreamBody({{1, "<</Type/Catalog/Pages 2 0 R>>"},
                                           {2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 612 792]>>"},
                                           {3, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 5 0 R>>>>"
                                               "/Contents 4 0 R>>"},
                                           {5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"}});
    const size_t data = packed.find("stream\n") + 7;
    const size_t middle = data + (packed.find("\nendstream", data) - data) / 2;
    packed[middle] = static_cast<char>(packed[middle] ^ 0x5A);
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    pdf.Object(10, packed);
    pdf.Stream(4, Deflate(TextLines("Packed", 30)), "/Filter/FlateDecode");
    pdf.Xref("/Root 1 0 R");
    const Run run = Repair(pdf.Bytes());
    EXPECT_EQ(run.found, 1u);
    ExpectReadable(pdf.Bytes(), 1, {"Packed 0", "Packed 29"});
}
