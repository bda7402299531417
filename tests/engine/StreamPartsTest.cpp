// The pieces that read object streams: stream dictionaries, zlib and PNG predictors, and the
// index that slices a decoded object stream into its objects.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestPdf.h"
#include "core/FlateRecode.h"
#include "core/ObjectStreamIndex.h"
#include "core/PdfDictionary.h"
#include "core/SourceFile.h"
#include "core/SourceReader.h"
#include "core/StreamDecode.h"

namespace {

// The pointer borrows the string's own storage, so it holds only while that string is alive and
// unchanged. Length has to travel beside it, because the test data contains zero bytes.
const uint8_t* Bytes(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Goes by the string's length rather than by a terminator, so the zero filter bytes in the
// predictor rows survive.
std::vector<uint8_t> ByteVector(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function;
// after a failed parse the caller's own checks still run. Callers pass C strings, whose temporary
// std::string is gone once the call ends, so these tests rely on the dictionary not pointing into
// text.
PdfDictionary ParsedOrFail(const std::string& text)
{
    PdfDictionary dictionary;
    size_t end = 0;
    EXPECT_TRUE(dictionary.Parse(Bytes(text), text.size(), end)) << text;
    return dictionary;
}

} // namespace

TEST(PdfDictionary, ReadsStreamDictionariesAsProducersWriteThem)
{
    PdfDictionary spaced = ParsedOrFail("<< /Type /ObjStm /Length 860 /Filter /FlateDecode /N 62 /First 482 >>");
    EXPECT_EQ(spaced.Name("Type"), "ObjStm");
    EXPECT_EQ(spaced.Integer("N"), 62u);
    EXPECT_EQ(spaced.Integer("First"), 482u);
    EXPECT_EQ(spaced.Names("Filter"), std::vector<std::string>{"FlateDecode"});

    // Without spaces, only the delimiters part a key from its value, as in "/Type/XRef" and
    // "/ID[<AB>".
    PdfDictionary compact = ParsedOrFail(
        "<</Type/XRef/Size 12/Root 1 0 R/Encrypt 9 0 R/ID[<AB><CD>]/DecodeParms<</Columns 4/Predictor 12>>/W[1 2 1]>>");
    EXPECT_EQ(compact.Name("Type"), "XRef");
    EXPECT_EQ(compact.Integer("Size"), 12u);
    EXPECT_EQ(compact.Reference("Root"), 1);
    // "1 0 R" begins with a digit but is a reference, so it must not be read as the integer 1.
    // Reference gives its object number instead.
    EXPECT_EQ(compact.Integer("Root"), std::nullopt);
    EXPECT_EQ(compact.Reference("Encrypt"), 9);
    EXPECT_EQ(compact.Raw("ID"), "[<AB><CD>]");
    // An ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(compact.Dictionary("DecodeParms"));
    EXPECT_EQ(compact.Dictionary("DecodeParms")->Integer("Columns"), 4u);
    EXPECT_EQ(compact.Raw("Missing"), std::nullopt);
}

TEST(PdfDictionary, SkipsWhatCouldEndItEarly)
{
    // A ">>" in a string, nested dictionaries and arrays, a comment, an escaped name.
    std::string text = "<</A (x>>y\\)) /B <</C [1 2 <<>>]>> % >> not here\n/Type/Obj#53tm/N 3>> trailing";
    // The text holds several ">>" that do not close the outer dictionary: in the string, whose
    // "\)" does not close it either, after the inner dictionaries, and in the comment, which lasts
    // until the newline. "#53" is the hex code of "S", so the name reads ObjStm.
    PdfDictionary dictionary;
    size_t end = 0;
    ASSERT_TRUE(dictionary.Parse(Bytes(text), text.size(), end));
    // The end offset lies just past the closing ">>", so whatever follows the dictionary is
    // neither consumed nor an error.
    EXPECT_EQ(end, text.find(" trailing"));
    EXPECT_EQ(dictionary.Name("Type"), "ObjStm");
    EXPECT_EQ(dictionary.Raw("B"), "<</C [1 2 <<>>]>>");
    EXPECT_EQ(dictionary.Integer("N"), 3u);
}

TEST(PdfDictionary, FilterAndParametersAsArrays)
{
    // A one-element array must read like the bare value. In /W the second element is a number, and
    // one such element makes Names give nothing at all rather than a shortened list.
    PdfDictionary dictionary = ParsedOrFail("<</Filter [/FlateDecode]/DecodeParms [<</Predictor 12>>]/W [/X 1]>>");
    EXPECT_EQ(dictionary.Names("Filter"), std::vector<std::string>{"FlateDecode"});
    EXPECT_EQ(dictionary.Dictionary("DecodeParms")->Integer("Predictor"), 12u);
    EXPECT_EQ(dictionary.Names("W"), std::nullopt);
}

TEST(PdfDictionary, NumbersThatAreNotCountsGiveNothing)
{
    // A is negative, B has a decimal point, and D names object 0, which is no usable object. E
    // would fit in 64 bits and is refused all the same, so callers must not count on values that
    // large.
    PdfDictionary dictionary = ParsedOrFail("<</A -3/B 3.0/C +7/D 0 0 R/E 1234567890123456789>>");
    EXPECT_EQ(dictionary.Integer("A"), std::nullopt);
    EXPECT_EQ(dictionary.Integer("B"), std::nullopt);
    EXPECT_EQ(dictionary.Integer("C"), 7u);
    EXPECT_EQ(dictionary.Reference("D"), std::nullopt);
    EXPECT_EQ(dictionary.Integer("E"), std::nullopt);
}

TEST(PdfDictionary, RejectsWhatIsNoDictionary)
{
    // In order: no closing mark, a key without a value, a key that is not a name, a dictionary
    // that does not start at the first byte, an open string and an open array.
    for (std::string text :
         {"<</Type/ObjStm/N 3", "<</Type>>", "<<1 2>>", " <</A 1>>", "<</A (open>>", "<</A [1 2>>"}) {
        PdfDictionary dictionary;
        size_t end = 0;
        EXPECT_FALSE(dictionary.Parse(Bytes(text), text.size(), end)) << text;
        // The first text fails only after its /Type has been read, so this shows that a failed
        // parse leaves no half-filled dictionary behind.
        EXPECT_EQ(dictionary.Raw("Type"), std::nullopt) << text;
    }
}

// Corrupt streams decode on into garbage made of copies of earlier bytes; such slices must
// not pass for objects.
TEST(PdfDictionary, TellsWholeObjectsFromGarbage)
{
    // A reference counts as one object although it has three tokens, and white space or a comment
    // around the object is allowed.
    for (std::string whole : {"<</A [1 2 (x)]/B <</C true>>>>", "42", "-3.5", "12 0 R", "/Name", "(a (nested) string)",
                              "[<<>> null]", " << >> \n% comment\n"}) {
        EXPECT_TRUE(IsOneWholeObject(Bytes(whole), whole.size())) << whole;
    }
    // Several of these begin with a sound object and then go on, such as "1 2" or "<</A 1>> >>",
    // so checking the beginning is not enough. "2130 R" lacks the generation number a reference
    // needs.
    for (std::string garbage : {"", "  ", "<< ]", "[1 2", "1 2", "<</A 1>> >>", "ype", "<</A [1>>]",
                                "<< /Contents 2130 R >> /ProcSet [ /PDF /Text ] >>", "/Page >>\n<< /Contents"}) {
        EXPECT_FALSE(IsOneWholeObject(Bytes(garbage), garbage.size())) << garbage;
    }
}

TEST(StreamDecode, InflatesWholeCutAndCorruptData)
{
    // The factor and the prime modulus make all 2000 numbers different, which keeps the packed
    // data from shrinking to almost nothing; half of it still holds a useful stretch of text.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i * 7919 % 10007) + " 0 obj ";
    std::string packed = Deflate(text);
    std::vector<uint8_t> out;

    // The limit equals the exact size of the text, which must still count as complete.
    EXPECT_EQ(InflateZlib(Bytes(packed), packed.size(), text.size(), out), DecodeStatus::Complete);
    EXPECT_EQ(out, ByteVector(text));

    // Cut in the middle: what came before the cut, and nothing invented.
    EXPECT_EQ(InflateZlib(Bytes(packed), packed.size() / 2, text.size(), out), DecodeStatus::Partial);
    ASSERT_GT(out.size(), 0u);
    ASSERT_LT(out.size(), text.size());
    EXPECT_EQ(std::string(out.begin(), out.end()), text.substr(0, out.size()));

    // Only the status is checked here: damaged data can inflate to wrong bytes before zlib notices
    // the fault, so the output has no fixed value.
    std::string corrupt = packed;
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 16; ++i)
        corrupt[i] = '\xFF';
    EXPECT_EQ(InflateZlib(Bytes(corrupt), corrupt.size(), text.size(), out), DecodeStatus::Partial);

    // The first two bytes, 0x70 and 0x6C, fail zlib's header check, which wants a multiple of 31:
    // 0x706C is 28780, or 31 * 928 + 12. Nothing is inflated, and the reused vector must come back
    // empty.
    std::string notZlib = "plain text, no zlib header";
    EXPECT_EQ(InflateZlib(Bytes(notZlib), notZlib.size(), 1000, out), DecodeStatus::Partial);
    EXPECT_TRUE(out.empty());
}

TEST(StreamDecode, StopsAtTheSizeLimit)
{
    std::string zeros(100000, '\0');
    std::string packed = Deflate(zeros);
    std::vector<uint8_t> out;
    EXPECT_EQ(InflateZlib(Bytes(packed), packed.size(), zeros.size(), out), DecodeStatus::Complete);
    EXPECT_EQ(out.size(), zeros.size());
    // One byte below the real size is enough to refuse the data. Unlike Partial, TooLarge keeps
    // none of the output.
    EXPECT_EQ(InflateZlib(Bytes(packed), packed.size(), zeros.size() - 1, out), DecodeStatus::TooLarge);
    EXPECT_TRUE(out.empty());
}

// Rows of three one-byte pixels, one of each PNG filter type, worked out by hand.
const std::string kPredictedRows = std::string("\0\x0A\x14\x1E", 4)     // None: 10 20 30
                                   + std::string("\x01\x01\x02\x03", 4) // Sub: 1 3 6
                                   + std::string("\x02\x01\x01\x01", 4) // Up: 2 4 7
                                   + std::string("\x03\x04\x04\x04", 4) // Average: 5 8 11
                                   + std::string("\x04\x01\x01\x01", 4) // Paeth: 6 9 12
                                   + std::string("\x02\x07", 2);        // an incomplete row
// Five rows of three. In the Average row the last pixel is 4 plus half of left 8 and above 7,
// rounded down: 4 + 7 = 11. In the Paeth row the last one has left 9, above 11 and upper left 8,
// so the estimate is 12; above is nearest, giving 11 + 1 = 12. The incomplete sixth row adds
// nothing.
const std::vector<uint8_t> kUnpredicted = {10, 20, 30, 1, 3, 6, 2, 4, 7, 5, 8, 11, 6, 9, 12};

TEST(StreamDecode, UndoesEachPngFilterType)
{
    // The rows are undone in place: the vector shrinks as the filter bytes and the incomplete row
    // drop out.
    std::vector<uint8_t> rows = ByteVector(kPredictedRows);
    EXPECT_TRUE(UndoPngPredictor(rows, PngPredictor{1, 8, 3}));
    EXPECT_EQ(rows, kUnpredicted);

    // Two bytes a pixel: Sub takes the byte two places back.
    std::vector<uint8_t> wide = {1, 1, 2, 3, 4, 5, 6};
    // Three pixels of two bytes make a row of six after the filter byte: 1 and 2 stay, then 3 + 1
    // = 4, 4 + 2 = 6, 5 + 4 = 9 and 6 + 6 = 12.
    EXPECT_TRUE(UndoPngPredictor(wide, PngPredictor{2, 8, 3}));
    EXPECT_EQ(wide, (std::vector<uint8_t>{1, 2, 4, 6, 9, 12}));

    // PNG defines filter types 0 to 4, so the 7 opening the second row stops the work. The result
    // is false, but the row already undone is kept.
    std::vector<uint8_t> unknown = ByteVector(std::string("\0\x01\x02\x03\x07\x01\x01\x01", 8));
    EXPECT_FALSE(UndoPngPredictor(unknown, PngPredictor{1, 8, 3}));
    EXPECT_EQ(unknown, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(StreamDecode, FollowsTheDictionarysFilter)
{
    struct Case {
        const char* dictionary;
        std::string data;
        DecodeStatus status;
        std::vector<uint8_t> out;
    };
    const std::vector<Case> cases = {
        {"<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 3>>>>", Deflate(kPredictedRows),
         DecodeStatus::Complete, kUnpredicted},
        {"<</Filter[/FlateDecode]>>", Deflate("abc"), DecodeStatus::Complete, ByteVector("abc")},
        {"<</Length 3>>", "abc", DecodeStatus::Complete, ByteVector("abc")},
        // "abc" read as 9-bit codes: 194, then 393, a string not made yet.
        {"<</Filter/LZWDecode>>", "abc", DecodeStatus::Partial, {0xC2}},
        // The example of the PDF reference: codes 256 45 258 258 65 259 66 257.
        {"<</Filter/LZW>>", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", DecodeStatus::Complete, ByteVector("-----A---B")},
        // Hex digits AB C0 are no zlib data.
        {"<</Filter[/ASCIIHexDecode/FlateDecode]>>", "abc", DecodeStatus::Partial, {}},
        {"<</Filter[/AHx/Fl]>>", AsciiHex(Deflate("abc")), DecodeStatus::Complete, ByteVector("abc")},
        // Each filter of a chain takes its own parameters; null stands for none.
        {"<</Filter[/AHx /Fl]/DecodeParms[null <</Predictor 12/Columns 3>>]>>", AsciiHex(Deflate(kPredictedRows)),
         DecodeStatus::Complete, kUnpredicted},
        // 0x61626300 is "@:E^H" in base 85: three bytes take four characters; z is four zeros.
        {"<</Filter/A85>>", "<~z @:E^~>", DecodeStatus::Complete, {0, 0, 0, 0, 'a', 'b', 'c'}},
        // A whole group gives four bytes; "{" is no base-85 digit.
        {"<</Filter/ASCII85Decode>>", "@:E^H{", DecodeStatus::Partial, {'a', 'b', 'c', 0}},
        // Two bytes copied and one repeated three times, then the end mark.
        {"<</Filter/RL>>",
         "\x01"
         "ab\xFE"
         "z\x80"
         "ignored",
         DecodeStatus::Complete, ByteVector("abzzz")},
        // Base 85 "s'Y" is the bytes FF 61: "a" twice.
        {"<</Filter[/A85/RunLengthDecode]>>", "s'Y~>", DecodeStatus::Complete, ByteVector("aa")},
        // Image data is passed on, never decoded.
        {"<</Filter/DCT>>", "abc", DecodeStatus::Unsupported, {}},
        {"<</Filter[/Fl/CCF]>>", Deflate("abc"), DecodeStatus::Unsupported, {}},
        {"<</Filter/FlateDecode/DecodeParms<</Predictor 2>>>>", Deflate("abc"), DecodeStatus::Unsupported, {}},
        {"<</Filter/FlateDecode/DecodeParms<</Predictor 12/Colors 0>>>>",
         Deflate("abc"),
         DecodeStatus::Unsupported,
         {}},
    };
    for (const Case& c : cases) {
        PdfDictionary dictionary = ParsedOrFail(c.dictionary);
        std::vector<uint8_t> out;
        EXPECT_EQ(DecodeStreamData(dictionary, Bytes(c.data), c.data.size(), 1000, out), c.status) << c.dictionary;
        EXPECT_EQ(out, c.out) << c.dictionary;
    }
}

TEST(ObjectStreamIndex, SlicesTheObjectsWhoseBytesAreThere)
{
    // Index "7 0 8 3 " (8 bytes), then object 7 "42 " and object 8 "(ab)".
    const std::string data = "7 0 8 3 42 (ab)";
    // The most pairs an index may hold here.
    const uint64_t kMaxPairs = 3;
    struct Case {
        const char* name;
        std::string data;
        bool complete;
        uint64_t count;
        uint64_t first;
        std::vector<std::string> objects; // "number:bytes"
    };
    const std::vector<Case> cases = {
        {"WholeStream", data, true, 2, 8, {"7:42 ", "8:(ab)"}},
        {"CutStreamLosesItsLastObject", data, false, 2, 8, {"7:42 "}},
        {"CutInsideAnObject", data.substr(0, 10), false, 2, 8, {}},
        {"OffsetsOutOfOrder", "8 3 7 0 42 (ab)", true, 2, 8, {"8:(ab)", "7:42 "}},
        {"CountBelowThePairs", data, true, 1, 8, {"7:42 (ab)"}},
        {"DamagedIndexEndsTheLastObjectNowhere", "7 0 8 x 42 (ab)", true, 2, 8, {}},
        {"DamagedIndexKeepsTheObjectsBefore", "7 0 9 3 x 42 (ab)", true, 3, 10, {"7:42 "}},
        {"FirstBeyondTheData", data, true, 2, 99, {}},
        {"NumberZeroAndBlankObjectsLeftOut", "0 0 7 2 8 4 42  (ab)", true, 3, 12, {"8:(ab)"}},
        {"SharedOffset", "7 0 8 0 42", true, 2, 8, {"7:42", "8:42"}},
        // Objects sharing an offset take no more bytes than the data holds.
        {"SharedOffsetsWithinTheData", "7 0 8 0 9 0 123456789", true, 3, 12, {"7:123456789", "8:123456789"}},
        // A count beyond the pairs the index holds: the index is whole where its bytes end.
        {"CountBeyondThePairs", data, true, 2000000, 8, {"7:42 ", "8:(ab)"}},
        {"CountBeyondThePairsOfACutStream", data, false, 2000000, 8, {"7:42 "}},
        {"MorePairsThanAllowed", "7 0 8 3 9 5 6 7 42 (ab) 1 2", true, 4, 16, {}},
        // Comments before an object's value, or after it, are passed over as readers do.
        {"CommentBeforeEachObject", "7 0 8 13 % 7 0 obj\n42\n% 8 0 obj\n(ab)", true, 2, 9, {"7:42\n", "8:(ab)"}},
        {"CommentAfterAnObject", "7 0 8 13 42\n% 8 0 obj\n(ab)% end", true, 2, 9, {"7:42", "8:(ab)"}},
        {"ObjectOfACommentAlone", "7 0 8 4 % 7\n(ab)", true, 2, 8, {"8:(ab)"}},
        {"PercentInAStringStays", "7 0 (%a) ", true, 1, 4, {"7:(%a) "}},
    };
    for (const Case& c : cases) {
        std::vector<ContainedSlice> slices =
            SliceObjectStream(Bytes(c.data), c.data.size(), c.complete, c.count, c.first, kMaxPairs);
        std::vector<std::string> objects;
        for (const ContainedSlice& slice : slices)
            objects.push_back(std::to_string(slice.nNumber) + ":"
                              + c.data.substr(slice.nBegin, slice.nEnd - slice.nBegin));
        EXPECT_EQ(objects, c.objects) << c.name;
    }
}

// An empty buffer's data() may be null: reading nothing into it, from the file, its end or the
// decoded area, must touch nothing (the sanitizers reject memcpy and memset on a null pointer).
TEST(SourceReading, NothingIntoAnEmptyBuffer)
{
    // The process number keeps test processes running at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dovrel-empty-read-" + std::to_string(::getpid()) + ".bin");
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // Open.
    std::ofstream(path, std::ios::binary) << "0123456789";
    SourceFile file;
    ASSERT_TRUE(file.Open(path.string()));
    SourceReader reader(file);
    reader.Begin(file.Length());
    std::vector<uint8_t> empty;
    // One offset inside the ten-byte file, one exactly at its end and one at the start of the
    // decoded area.
    for (const uint64_t offset : {uint64_t{3}, uint64_t{10}, SourceReader::kDecodedBase}) {
        reader.Read(offset, empty.data(), 0);
        reader.ReadDirect(offset, empty.data(), 0);
    }
    // A real read afterwards shows that the empty ones left the reader working.
    uint8_t byte = 0;
    reader.Read(3, &byte, 1);
    EXPECT_EQ(byte, '3');
    reader.Finish();
    file.Close();
    std::filesystem::remove(path);
}

// Checking Flate data runs the job's check point as it goes: a stream that inflates to much
// (here 4 MiB from a few kilobytes) can be held or ended in the middle, and its zlib state is
// freed when the check point ends the job by throwing.
TEST(FlateCheck, RunsTheCheckPointAsItGoes)
{
    const std::string data = Deflate(std::string(size_t{4} << 20, 'x'));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dovrel-flate-check-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(path, std::ios::binary) << data;
    SourceFile file;
    ASSERT_TRUE(file.Open(path.string()));
    SourceReader reader(file);
    reader.Begin(file.Length());

    int checkPoints = 0;
    // The limit of 1 GiB lies far above the 4 MiB of output, so it cannot affect the result.
    FlateCheck check = CheckFlate(reader, 0, data.size(), uint64_t{1} << 30, [&] { ++checkPoints; });
    EXPECT_EQ(check.status, DecodeStatus::Complete);
    // All 4194304 bytes are good; divided by 65536 they give the 64 check points expected below.
    EXPECT_EQ(check.nGood, uint64_t{4} << 20);
    // At least one for each 64 KiB inflated.
    EXPECT_GE(checkPoints, 64);

    // A type of its own, so that no other exception can satisfy the EXPECT_THROW.
    struct Ended {};
    int calls = 0;
    EXPECT_THROW(CheckFlate(reader, 0, data.size(), uint64_t{1} << 30,
                            [&] {
                                // The third call comes well before the end, as the run above made
                                // at least 64.
                                if (++calls == 3)
                                    throw Ended{};
                            }),
                 Ended);
    // Still 3: once the check point has thrown, it is not called again.
    EXPECT_EQ(calls, 3);
    reader.Finish();
    file.Close();
    std::filesystem::remove(path);
}
