// Files that went through a line-end conversion (every bare LF turned into CR LF): their
// streams are restored to the original bytes, while a file that merely ends its lines with
// CR LF is copied as before. The expected outputs were worked out by hand from the rebuilt
// file's layout: header (14 bytes), copied objects newest first, page-tree root, catalog,
// table by number, trailer.
#include <cctype>
#include <string>
#include <vector>
#include <zlib.h>

#include "EngineTestSupport.h"
#include "TestPdf.h"
#include "core/CryptoPrimitives.h"
#include "core/LineEndRestore.h"
#include "core/PdfDictionary.h"
#include "core/StandardSecurity.h"

namespace {

const std::string kHeader = "%PDF-1.4\r%\xE2\xE3\xCF\n";
const std::string kFree = "0000000000 65535 f \n";

size_t CrLfPairs(const std::string& bytes)
{
    return CountCrLf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Lines of page text, as a content stream holds them; `seed` varies the numbers.
std::string TextLines(int seed, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "BT /F1 12 Tf " + std::to_string((seed * 7919 + i * 104729) % 500) + " " + std::to_string(700 - 12 * i)
                + " Td (Line " + std::to_string(i * seed) + ") Tj ET\n";
    return text;
}

// The first text of `count` lines (and the tail) whose zlib data holds exactly `pairs` CR LF
// pairs of its own and also bare LFs, so that its conversion leaves choices to be made.
std::string TextWithCrLfInItsFlate(size_t pairs, int count, const std::string& tail = "")
{
    for (int seed = 1; seed < 100000; ++seed) {
        std::string text = TextLines(seed, count) + tail;
        std::string data = Deflate(text);
        if (CrLfPairs(data) == pairs && ConvertedLineEnds(data).size() > data.size() + pairs)
            return text;
    }
    return {};
}

std::optional<std::string> RestoredFlate(const std::string& converted, std::optional<uint64_t> declared,
                                         RestoreWork work = {})
{
    std::optional<std::vector<uint8_t>> restored =
        RestoreFlate(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), declared, work);
    if (!restored)
        return std::nullopt;
    return std::string(restored->begin(), restored->end());
}

std::optional<std::string> RestoredByLength(const std::string& converted, uint64_t declared)
{
    std::optional<std::vector<uint8_t>> restored =
        RestoreByLength(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), declared);
    if (!restored)
        return std::nullopt;
    return std::string(restored->begin(), restored->end());
}

// Catalog 1, page-tree node 2 and page 3 of a little file whose content stream 4 follows.
const std::string kHead = "%PDF-1.4\n"
                          "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                          "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
                          "3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R>>\nendobj\n";
const std::string kTrailer = "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n0\n%%EOF\n";

// The rebuilt little file after its stream 4 (which starts at 14 and runs `streamSize` bytes,
// endobj and its line end included), with the page's line ends as the source wrote them.
std::string LittleFileAfterStream(size_t streamSize)
{
    const size_t page = 14 + streamSize;
    const size_t root = page + 60;
    const size_t catalog = root + 66;
    auto entry = [](size_t offset) {
        std::string digits = std::to_string(offset);
        return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    };
    return "3 0 obj\r\n<</Type/Page/Parent 6 0 R/Contents 4 0 R>>\r\nendobj\n"
           "6 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
           "1 0 obj\n<</Type/Catalog/Pages 6 0 R\n>>\nendobj\n"
           "\nxref\n0 7\n"
           + kFree + entry(catalog) + kFree + entry(page) + entry(14) + kFree + entry(root)
           + " \ntrailer\n<< \n/Size 7 \n/Root 1 0 R  \r\n>>\nstartxref\n" + std::to_string(catalog + 47) + "\n%%EOF\n";
}

class LineEndRestore : public ReaderCheckedTest {};

} // namespace

// Converted Flate data comes back byte for byte: without CR LF pairs of its own, and with one
// or two that the search must keep (found among texts tried in turn, the property asserted).
// With /Length the number of CRs to keep is known; without it the search finds it too.
TEST(LineEndRestoreData, FlateDataComesBackWhole)
{
    const std::string plain = Deflate(TextLines(1, 60));
    ASSERT_EQ(CrLfPairs(plain), 0u);
    ASSERT_GT(ConvertedLineEnds(plain).size(), plain.size());
    const std::string onePair = Deflate(TextWithCrLfInItsFlate(1, 60));
    ASSERT_EQ(CrLfPairs(onePair), 1u);
    const std::string twoPairs = Deflate(TextWithCrLfInItsFlate(2, 120));
    ASSERT_EQ(CrLfPairs(twoPairs), 2u);
    for (const std::string& data : {plain, onePair, twoPairs}) {
        // The line end before "endstream" is taken with the data, as a stream holds it.
        const std::string converted = ConvertedLineEnds(data + "\n");
        EXPECT_EQ(RestoredFlate(converted, data.size()), data) << CrLfPairs(data);
        EXPECT_EQ(RestoredFlate(converted, std::nullopt), data) << CrLfPairs(data);
        // A /Length that promises the wrong number of kept CRs costs time, not the answer.
        EXPECT_EQ(RestoredFlate(converted, data.size() + 1), data) << CrLfPairs(data);
    }
    // Once the job's allowance is spent, only data that needs no choice comes back.
    RestoreWork spent;
    spent.nJobAllowance = 0;
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(plain + "\n"), plain.size(), spent), plain);
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(onePair + "\n"), onePair.size(), spent), std::nullopt);
    // Data that no choice makes inflate, and zlib data cut short: nothing is claimed.
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds("not zlib\n at all\n"), std::nullopt), std::nullopt);
    EXPECT_EQ(RestoredFlate(ConvertedLineEnds(plain.substr(0, plain.size() / 2)), std::nullopt), std::nullopt);
}

// Producers that count the line end before "endstream" as data write a /Length one more than
// the data: it promises one kept CR too many. In a long stream the search through the choices of
// that many would spend the whole allowance; one fewer is tried first, and the CR of its own is
// found. Data that no choice mends spends no more than a stream's allowance, whatever /Length says.
TEST(LineEndRestoreData, LengthThatCountsTheLineEndBeforeEndstream)
{
    // Data that repeats itself little, as font programs and images do, with one CR LF pair.
    auto varied = [](uint32_t seed) {
        std::string bytes(150000, ' ');
        for (char& c : bytes) {
            seed = seed * 1103515245 + 12345;
            c = static_cast<char>(0x20 + (seed >> 16) % 16);
        }
        return Deflate(bytes);
    };
    std::string data;
    for (uint32_t seed = 1; seed < 1000 && data.empty(); ++seed) {
        std::string tried = varied(seed);
        if (CrLfPairs(tried) == 1)
            data = tried;
    }
    ASSERT_FALSE(data.empty());
    const std::string converted = ConvertedLineEnds(data + "\n");
    ASSERT_GT(CrLfPairs(converted), 200u);
    EXPECT_EQ(RestoredFlate(converted, data.size() + 1), data);

    const std::string twoPairs = Deflate(TextWithCrLfInItsFlate(2, 3000));
    ASSERT_EQ(CrLfPairs(twoPairs), 2u);
    for (uint64_t declared : {twoPairs.size() - 1, twoPairs.size() + 4}) {
        RestoreWork work;
        RestoredFlate(ConvertedLineEnds(twoPairs + "\n"), declared, work);
        EXPECT_LE(kJobRestoreWork - work.nJobAllowance, kRestoreWork) << declared;
    }
}

// Other data is restored only when /Length proves it: every CR LF pair then lost its CR.
TEST(LineEndRestoreData, OtherDataNeedsAnExactLength)
{
    const struct {
        const char* name;
        std::string converted;
        uint64_t declared;
        std::optional<std::string> restored;
    } cases[] = {
        {"LinesAndLineEnd", "BT\r\nET\r\nq Q\r\n", 9, "BT\nET\nq Q"},
        {"NoLineEndBeforeEndstream", "A\r\nB", 3, "A\nB"},
        {"OriginalCrLfInside", "BT\r\nET\r\n", 6, std::nullopt},
        // Data that ended with a CR (or with an LF and no line end followed) looks the same.
        {"DataEndingWithCrOrLf", "AB\r\n", 3, std::nullopt},
        {"NothingAdded", "BT ET\r\n", 5, std::nullopt},
        {"LengthTooShort", "BT\r\nET\r\n", 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoredByLength(c.converted, c.declared), c.restored) << c.name;
}

// An uncompressed stream of a converted file is written with its original bytes and /Length;
// the rest of the file is copied with its CR LF line ends. Stream 4 at 14 (55 bytes).
TEST_F(LineEndRestore, UncompressedStreamOfAConvertedFile)
{
    const std::string source =
        ConvertedLineEnds(kHead + "4 0 obj\n<</Length 5>>\nstream\nBT\nET\nendstream\nendobj\n" + kTrailer);
    RepairRun run = Repair(source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + "4 0 obj\r\n<</Length 5>>\r\nstream\r\nBT\nET\nendstream\nendobj\n"
                              + LittleFileAfterStream(55));
}

// Streams are restored on their own evidence, whatever the rest of the file holds: a header line
// left with its LF gives the wholly converted file's output, and an update appended after the
// conversion, with bare LFs of its own, is copied as it is beside the restored stream. With the
// update, object 5 comes first at 14 (31 bytes), stream 4 at 45 (55), page 3 at 100 (60, its
// /Parent the new root 7), root 7 at 160 (66), catalog 1 at 226.
TEST_F(LineEndRestore, PartlyConvertedFilesAreRestoredStreamByStream)
{
    const std::string original = kHead + "4 0 obj\n<</Length 5>>\nstream\nBT\nET\nendstream\nendobj\n" + kTrailer;
    const std::string stream = "4 0 obj\r\n<</Length 5>>\r\nstream\r\nBT\nET\nendstream\nendobj\n";
    const std::string headerLeft = "%PDF-1.4\n" + ConvertedLineEnds(original.substr(9));
    RepairRun run = Repair(headerLeft);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + stream + LittleFileAfterStream(55));

    const std::string update =
        "5 0 obj\n<</Type/Bench>>\nendobj\ntrailer\n<</Size 6/Root 1 0 R>>\nstartxref\n0\n%%EOF\n";
    run = Repair(ConvertedLineEnds(original) + update);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + "5 0 obj\n<</Type/Bench>>\nendobj\n" + stream
                              + "3 0 obj\r\n<</Type/Page/Parent 7 0 R/Contents 4 0 R>>\r\nendobj\n"
                                "7 0 obj\n<< \n   /Type /Pages\n   /Kids [3 0 R  ]\n/Count 1\n>>\nendobj\n"
                                "1 0 obj\n<</Type/Catalog/Pages 7 0 R\n>>\nendobj\n"
                                "\nxref\n0 8\n"
                              + kFree + "0000000226 00000 n \n" + kFree + "0000000100 00000 n \n"
                              + "0000000045 00000 n \n" + "0000000014 00000 n \n" + kFree + "0000000160 00000 n \n"
                              + " \ntrailer\n<< \n/Size 8 \n/Root 1 0 R  \r\n>>\nstartxref\n273\n%%EOF\n");
}

// A file that only ends its lines with CR LF, its stream data too (counted by /Length), is no
// converted file: everything is copied byte for byte, as it always was. Stream 4 at 14 (58 bytes).
TEST_F(LineEndRestore, CrLfLineEndsAloneAreCopiedAsBefore)
{
    const std::string source =
        ConvertedLineEnds(kHead + "4 0 obj\n<</Length 6>>\nstream\nBT\r\nET\nendstream\nendobj\n" + kTrailer);
    ASSERT_NE(source.find("<</Length 6>>\r\nstream\r\nBT\r\nET\r\nendstream"), std::string::npos);
    RepairRun run = Repair(source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.output, kHeader + "4 0 obj\r\n<</Length 6>>\r\nstream\r\nBT\r\nET\r\nendstream\r\nendobj\n"
                              + LittleFileAfterStream(58));
}

// A converted file whose deflated content stream held CR LF pairs of its own: the stream is
// written with its original data, which inflates to the page's text, and readers show it.
// The page's second, uncompressed content stream shows the conversion: the deflated one,
// longer than /Length by fewer bytes than its CR LF pairs, does not.
TEST_F(LineEndRestore, DeflatedContentStreamOfAConvertedFile)
{
    const std::string text = TextWithCrLfInItsFlate(1, 60, "BT /F1 18 Tf 72 100 Td (Restored page) Tj ET\n");
    const std::string data = Deflate(text);
    ASSERT_GE(CrLfPairs(data), 1u);
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 5 0 R>>>>/Contents [4 0 R 6 0 R]>>");
    pdf.Object(4,
               "<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
    pdf.Object(5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Stream(6, "q\nQ");
    pdf.Xref("/Root 1 0 R");
    ExpectReadable(ConvertedLineEnds(pdf.Bytes()), 1, {"Restored page"});
    const std::string output = ReadFileBytes(lastJob.outputPath);
    const std::string head =
        "4 0 obj\r\n<</Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\r\nstream\r\n";
    const size_t at = output.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(output.substr(at + head.size(), data.size() + 11), data + "\nendstream\n");
    EXPECT_EQ(Inflate(output.substr(at + head.size(), data.size())), text);
}

namespace {

// Catalog 1, page tree 2, font 3 and the pages packed in object stream 100; page n's content
// stream 2n + 3 lies outside it.
PdfWriter ObjectStreamFile(int pages)
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    std::string kids;
    for (int n = 1; n <= pages; ++n)
        kids += std::to_string(2 * n + 2) + " 0 R ";
    pdf.Packed(100, 1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Packed(100, 2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(pages) + ">>");
    pdf.Packed(100, 3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int n = 1; n <= pages; ++n) {
        pdf.Packed(100, 2 * n + 2,
                   "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 3 0 R>>>>/Contents "
                       + std::to_string(2 * n + 3) + " 0 R>>");
        pdf.Stream(2 * n + 3, "BT /F1 18 Tf 72 700 Td (Page " + std::to_string(n) + " text) Tj ET");
    }
    pdf.WriteObjectStreams();
    pdf.XrefStream(101, "/Root 1 0 R");
    return pdf;
}

} // namespace

// A converted file whose pages, page tree and catalog lie in an object stream: the stream is
// restored, so its objects, and with them the pages, come back. The first page count whose
// object stream data holds an LF is taken: converted, that data inflates no more.
TEST_F(LineEndRestore, ObjectStreamFileGetsItsPagesBack)
{
    for (int pages = 20; pages < 200; ++pages) {
        PdfWriter pdf = ObjectStreamFile(pages);
        const std::string& bytes = pdf.Bytes();
        const size_t data = bytes.find("stream\n", bytes.find("/ObjStm")) + 7;
        if (bytes.find('\n', data) == bytes.find("\nendstream", data))
            continue;
        std::vector<std::string> texts;
        for (int n = 1; n <= pages; ++n)
            texts.push_back("Page " + std::to_string(n) + " text");
        ExpectReadable(ConvertedLineEnds(bytes), pages, texts);
        return;
    }
    FAIL() << "no object stream data held an LF";
}

namespace {

const std::string kAesText = "Text behind AES";

// The deflated text of the page behind AES: long enough for its ciphertext to hold LFs.
std::string AesPageContent()
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "BT /F1 12 Tf 72 " + std::to_string(700 - 14 * i) + " Td (" + kAesText + " " + std::to_string(i)
                + ") Tj ET\n";
    return Deflate(text);
}

// The content stream's data encrypted with `key` under the first initialisation vector that
// gives data `wanted` accepts.
template <typename Wanted> std::string AesData(const Crypto::Bytes& key, Wanted wanted)
{
    const std::string content = AesPageContent();
    for (uint32_t k = 0; k < 1000000; ++k) {
        Crypto::Bytes iv(16, 0);
        for (size_t b = 0; b < 4; ++b)
            iv[b] = static_cast<uint8_t>(k >> (8 * b));
        std::optional<Crypto::Bytes> cipher =
            Crypto::AesCbc(true, key, iv, reinterpret_cast<const uint8_t*>(content.data()), content.size(), true);
        std::string data(iv.begin(), iv.end());
        data.append(cipher->begin(), cipher->end());
        if (wanted(data))
            return data;
    }
    return {};
}

bool HasBareLf(const std::string& data)
{
    return HoldsBareLf(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

class AesLineEnds : public ReaderCheckedTest {
protected:
    // A one-page file encrypted by qpdf with AES-256 and the empty user password; its content
    // stream's data is then made again by AesData, and written with a line end before
    // "endstream" or, with bLineEnd false, without one.
    template <typename Wanted> std::string Encrypted(Wanted wanted, bool bLineEnd)
    {
        PdfWriter pdf;
        pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
        pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1/MediaBox [0 0 612 792]>>");
        pdf.Object(3, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 5 0 R>>>>/Contents 4 0 R>>");
        const std::string content = AesPageContent();
        pdf.Object(4, "<</Filter/FlateDecode/Length " + std::to_string(content.size()) + ">>\nstream\n" + content
                          + "\nendstream");
        pdf.Object(5, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
        pdf.Xref("/Root 1 0 R");
        WriteFileBytes(dir.Path("plain.pdf"), pdf.Bytes());
        auto [status, text] = RunCommand("qpdf --object-streams=disable --encrypt '' owner 256 -- '"
                                         + dir.Path("plain.pdf") + "' '" + dir.Path("encrypted.pdf") + "'");
        EXPECT_EQ(status, 0) << text;
        std::string bytes = ReadFileBytes(dir.Path("encrypted.pdf"));

        // The file key (at revision 6 every object's key), as qpdf reports it in hexadecimal.
        auto [keyStatus, keyText] =
            RunCommand("qpdf --show-encryption-key --show-encryption '" + dir.Path("encrypted.pdf") + "'");
        EXPECT_EQ(keyStatus, 0) << keyText;
        const std::string label = "Encryption key = ";
        const size_t hex = keyText.find(label) + label.size();
        Crypto::Bytes key;
        for (size_t i = hex; i + 1 < keyText.size() && std::isxdigit(static_cast<unsigned char>(keyText[i])); i += 2)
            key.push_back(static_cast<uint8_t>(std::stoi(keyText.substr(i, 2), nullptr, 16)));
        EXPECT_EQ(key.size(), 32u);
        cipher = AesData(key, wanted);
        EXPECT_FALSE(cipher.empty());

        // The content stream's data and /Length replaced.
        const size_t contents = bytes.find("/Contents ");
        const size_t object = bytes.find("\n" + std::to_string(std::stoi(bytes.substr(contents + 10))) + " 0 obj");
        const size_t length = bytes.find("/Length ", object) + 8;
        bytes.replace(length, bytes.find_first_not_of("0123456789", length) - length, std::to_string(cipher.size()));
        const size_t data = bytes.find("stream\n", object) + 7;
        bytes.replace(data, bytes.find("endstream", data) - data, cipher + (bLineEnd ? "\n" : ""));
        return bytes;
    }

    std::string cipher;
};

} // namespace

// AES data tells which CRs were added: the choice whose data is whole blocks with sound padding
// and whose clear text inflates. Ciphertext holding a CR LF pair of its own keeps that CR;
// ciphertext ending in an LF, with no line end of its own before "endstream", keeps that LF.
TEST_F(AesLineEnds, AesDataShowsWhichCrsWereAdded)
{
    const struct {
        const char* name;
        bool (*wanted)(const std::string&);
        bool bLineEnd;
    } cases[] = {
        {"OwnCrLfPair",
         [](const std::string& data) {
             return data.find("\r\n") != std::string::npos && HasBareLf(data) && data.back() != '\n'
                    && data.back() != '\r';
         },
         true},
        {"EndsInLfWithoutLineEnd",
         [](const std::string& data) {
             return data.back() == '\n' && data.find("\r\n") == std::string::npos && HasBareLf(data);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string converted = ConvertedLineEnds(Encrypted(c.wanted, c.bLineEnd));
        ExpectReadable(converted, 1, {kAesText + " 0", kAesText + " 15"});
        const std::string output = ReadFileBytes(lastJob.outputPath);
        EXPECT_NE(output.find("/Length " + std::to_string(cipher.size())), std::string::npos);
        EXPECT_NE(output.find("stream\r\n" + cipher + "\nendstream\n"), std::string::npos);
    }
}
