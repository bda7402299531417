// Files encrypted with an empty user password whose pages lie in object streams, made by qpdf
// at each revision of the standard security handler, their cross-reference data lost: the
// rebuilt file must show every page and its text, and its strings must decrypt as they were.
// Where the lost data held what the key was made of, no page is recovered, and the reason says so.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TestPdf.h"
#include "core/PdfDictionary.h"
#include "core/PdfStrings.h"
#include "core/StandardSecurity.h"
#include "core/StreamDecode.h"
#include "repair/PDF_Repair.h"

namespace {

constexpr int kPages = 3;

std::string PageText(int n)
{
    return "Page " + std::to_string(n) + " text";
}

// A string of the page dictionary itself, which lies in an object stream: escapes and all.
std::string PageNote(int n)
{
    return "Note \\(" + std::to_string(n) + "\\) \\\\ done";
}

// Catalog 1, page tree 2, font 3; page n is object 2n + 2 with contents 2n + 3.
std::string PlainPages()
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    std::string kids;
    for (int n = 1; n <= kPages; ++n)
        kids += std::to_string(2 * n + 2) + " 0 R ";
    pdf.Object(2, "<</Type/Pages/Kids [" + kids + "]/Count " + std::to_string(kPages) + ">>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    for (int n = 1; n <= kPages; ++n) {
        pdf.Object(2 * n + 2, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Resources <</Font <</F1 3 0 R>>>>"
                              "/Note ("
                                  + PageNote(n) + ")/Contents " + std::to_string(2 * n + 3) + " 0 R>>");
        pdf.Stream(2 * n + 3, "BT /F1 18 Tf 72 700 Td (" + PageText(n) + ") Tj ET");
    }
    pdf.Xref("/Root 1 0 R");
    return pdf.Bytes();
}

// The cross-reference stream can no longer be found: its offset is gone.
std::string WithoutStartxref(std::string bytes)
{
    size_t at = bytes.rfind("startxref");
    EXPECT_NE(at, std::string::npos);
    return bytes.substr(0, at) + "startxref\n0\n%%EOF\n";
}

struct EncryptionCase {
    const char* name;
    const char* qpdfOptions; // what follows the owner password
};

class EncryptedObjectStreams : public ReaderCheckedTest {
protected:
    // plain encrypted by qpdf with the user password `user`, its objects in object streams
    // unless told otherwise.
    std::string Encrypted(const std::string& plain, const std::string& user, const std::string& options,
                          bool objectStreams = true)
    {
        WriteFileBytes(dir.Path("plain.pdf"), plain);
        auto [status, text] =
            RunCommand("qpdf --allow-weak-crypto --object-streams="
                       + std::string(objectStreams ? "generate" : "disable") + " --encrypt '" + user + "' owner "
                       + options + " -- '" + dir.Path("plain.pdf") + "' '" + dir.Path("encrypted.pdf") + "'");
        EXPECT_EQ(status, 0) << text;
        std::string encrypted = ReadFileBytes(dir.Path("encrypted.pdf"));
        EXPECT_EQ(encrypted.find("/ObjStm") != std::string::npos, objectStreams);
        return encrypted;
    }
};

// The first object stream of the file as our handler, opened from the file's /Encrypt object
// and first /ID string, decrypts and inflates it: the objects in clear only with the right key.
std::string OurObjectStreamText(const std::string& bytes)
{
    size_t reference = bytes.find("/Encrypt ");
    if (reference == std::string::npos)
        return "no /Encrypt";
    const std::string header = "\n" + std::to_string(std::stoi(bytes.substr(reference + 9))) + " 0 obj\n";
    size_t open = bytes.find("<<", bytes.find(header));
    PdfDictionary encrypt;
    size_t end = 0;
    if (!encrypt.Parse(reinterpret_cast<const uint8_t*>(bytes.data()) + open, bytes.size() - open, end))
        return "unreadable /Encrypt";
    size_t id = bytes.find("<", bytes.find("/ID"));
    std::optional<std::string> firstId = ReadPdfString(bytes, id);
    StandardSecurity security;
    if (security.Open(encrypt, firstId.value_or("")) != StandardSecurity::Opening::Opened)
        return "not opened";

    const size_t type = bytes.find("/ObjStm");
    const size_t line = bytes.rfind('\n', bytes.rfind(" 0 obj", type)) + 1;
    const int32_t number = std::stoi(bytes.substr(line));
    const size_t dictionary = bytes.find("<<", line);
    PdfDictionary stream;
    if (!stream.Parse(reinterpret_cast<const uint8_t*>(bytes.data()) + dictionary, bytes.size() - dictionary, end))
        return "unreadable object stream";
    size_t data = bytes.find("stream", dictionary + end) + 6;
    data += bytes[data] == '\r' ? 2 : 1;
    std::optional<std::vector<uint8_t>> clear = security.DecryptStream(
        number, 0, reinterpret_cast<const uint8_t*>(bytes.data()) + data, stream.Integer("Length").value_or(0));
    std::vector<uint8_t> inflated;
    if (!clear || InflateZlib(clear->data(), clear->size(), size_t{1} << 20, inflated) != DecodeStatus::Complete)
        return "not decrypted";
    return std::string(inflated.begin(), inflated.end());
}

} // namespace

TEST_F(EncryptedObjectStreams, EveryRevisionWithTheEmptyUserPasswordGivesBackItsPages)
{
    const EncryptionCase cases[] = {
        {"RC4 40 bits, revision 2", "40"},
        {"RC4 128 bits, revision 3", "128 --use-aes=n"},
        {"AES-128, revision 4", "128 --use-aes=y"},
        {"AES-256, revision 5", "256 --force-R5"},
        {"AES-256, revision 6", "256"},
    };
    std::vector<std::string> texts;
    for (int n = 1; n <= kPages; ++n)
        texts.push_back(PageText(n));
    for (const EncryptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string encrypted = Encrypted(PlainPages(), "", c.qpdfOptions);
        EXPECT_NE(OurObjectStreamText(encrypted).find("/Page"), std::string::npos);

        ExpectReadable(WithoutStartxref(encrypted), kPages, texts);
        ExpectPageTexts(texts);
        // The output stays encrypted as the source was.
        auto [infoStatus, info] = RunCommand("pdfinfo '" + lastJob.outputPath + "'");
        EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
        // Decrypted by qpdf, each page's own string reads as it was written.
        auto [status, text] = RunCommand("qpdf --decrypt --qdf --object-streams=disable '" + lastJob.outputPath + "' '"
                                         + dir.Path("decrypted.pdf") + "'");
        EXPECT_EQ(status, 0) << text;
        std::string decrypted = ReadFileBytes(dir.Path("decrypted.pdf"));
        for (int n = 1; n <= kPages; ++n)
            EXPECT_NE(decrypted.find("/Note (" + PageNote(n) + ")"), std::string::npos) << n << "\n" << decrypted;
    }
}

// With a real user password nothing inside the object streams can be read: the file is copied
// as before, the object stream as it is, and the engine says why.
TEST_F(EncryptedObjectStreams, RealUserPasswordLeavesObjectStreamsAsTheyAre)
{
    // Page 1 and its contents stand alone; page 2 lies in object stream 20.
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Object(4, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 5 0 R>>");
    pdf.Stream(5, "BT /F1 18 Tf 72 700 Td (" + PageText(1) + ") Tj ET");
    pdf.Packed(20, 6, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 7 0 R>>");
    pdf.Stream(7, "BT /F1 18 Tf 72 700 Td (" + PageText(2) + ") Tj ET");
    pdf.WriteObjectStreams();
    pdf.XrefStream(21, "/Root 1 0 R");
    WriteFileBytes(dir.Path("plain.pdf"), pdf.Bytes());
    // qpdf keeps the object streams the file has.
    auto [status, text] = RunCommand("qpdf --encrypt user owner 256 -- '" + dir.Path("plain.pdf") + "' '"
                                     + dir.Path("encrypted.pdf") + "'");
    ASSERT_EQ(status, 0) << text;
    std::string encrypted = ReadFileBytes(dir.Path("encrypted.pdf"));
    size_t container = encrypted.find("/Type /ObjStm");
    ASSERT_NE(container, std::string::npos);
    size_t containerStart = encrypted.rfind(" 0 obj", container);
    containerStart = encrypted.rfind('\n', containerStart) + 1;
    const std::string containerBytes =
        encrypted.substr(containerStart, encrypted.find("endobj", container) - containerStart);

    PDF_Repair engine;
    ASSERT_TRUE(RunJob(MakeSource(WithoutStartxref(encrypted)), engine).Written());
    EXPECT_TRUE(engine.UserPasswordNeeded());
    EXPECT_EQ(engine.PagesListed(), 1u);
    EXPECT_NE(ReadFileBytes(lastJob.outputPath).find(containerBytes), std::string::npos);

    // An empty user password opens the same file: the flag is the last job's alone.
    ASSERT_TRUE(RunJob(MakeSource(WithoutStartxref(Encrypted(PlainPages(), "", "256")), "open.pdf"), engine).Written());
    EXPECT_FALSE(engine.UserPasswordNeeded());
    EXPECT_EQ(engine.PagesListed(), static_cast<uint64_t>(kPages));
}

namespace {

// The file cut before its cross-reference stream, its last object: no trailer is left.
std::string WithoutTrailer(const std::string& bytes)
{
    size_t xref = bytes.find("/Type /XRef");
    EXPECT_NE(xref, std::string::npos);
    return bytes.substr(0, bytes.rfind('\n', bytes.rfind(" 0 obj", xref)) + 1);
}

} // namespace

// Revision 6 needs no /ID for its key: the security handler's dictionary is found among the
// objects, opens the object streams, and the new trailer names it with an /ID of its own.
TEST_F(EncryptedObjectStreams, AesRevision6WithoutItsTrailerGivesItsPagesBack)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= kPages; ++n)
        texts.push_back(PageText(n));
    const std::string encrypted = Encrypted(PlainPages(), "", "256");
    const std::string source = WithoutTrailer(encrypted);
    ASSERT_EQ(source.find("/Encrypt"), std::string::npos);
    ExpectReadable(source, kPages, texts);
    ExpectPageTexts(texts);
    const std::string output = ReadFileBytes(lastJob.outputPath);
    const size_t trailer = output.rfind("trailer");
    const size_t number = std::stoul(output.substr(output.find("/Encrypt ", trailer) + 9));
    const size_t object = output.find("\n" + std::to_string(number) + " 0 obj");
    ASSERT_NE(object, std::string::npos);
    EXPECT_NE(output.find("/Filter /Standard", object), std::string::npos);
    EXPECT_NE(output.find("/ID[<", trailer), std::string::npos);
}

// At revisions 2 to 4 the key was made with the lost /ID: no page comes back, and the reason
// says why, in the box and in what the command line adds to the file's line.
TEST_F(EncryptedObjectStreams, Revision4WithoutItsTrailerSaysTheKeyIsLost)
{
    PDF_Repair engine;
    RunJob(MakeSource(WithoutTrailer(Encrypted(PlainPages(), "", "128 --use-aes=y"))), engine);
    EXPECT_EQ(lastJob.outcome, RepairResult::Outcome::NoPage);
    EXPECT_EQ(lastJob.message, kNoPageMessage);
    EXPECT_EQ(engine.SystemReason(), "encrypted, and the key is lost with the trailer");
    EXPECT_EQ(host.messages,
              std::vector<std::string>{kNoPageMessage + "\nencrypted, and the key is lost with the trailer"});

    // A file that is not encrypted and recovers no page has no such reason.
    host.messages.clear();
    RunJob(MakeSource("%PDF-1.4\n1 0 obj\n<</Filter/Standard>>\nendobj\n", "plain.pdf"), engine);
    EXPECT_EQ(lastJob.outcome, RepairResult::Outcome::NoPage);
    EXPECT_EQ(engine.SystemReason(), "");
    EXPECT_EQ(host.messages, std::vector<std::string>{kNoPageMessage});
}

// Pages kept as plain objects are found, but their content was coded with the key the lost /ID
// made: they would come out blank. No page is recovered, and the reason says why.
TEST_F(EncryptedObjectStreams, PagesWhoseContentKeyIsLostAreNotRecovered)
{
    const EncryptionCase cases[] = {{"RC4 128 bits, revision 3", "128 --use-aes=n"},
                                    {"AES-128, revision 4", "128 --use-aes=y"}};
    const std::string reason = "encrypted, and the key to its content was lost: its pages cannot be read";
    for (const EncryptionCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string encrypted = Encrypted(PlainPages(), "", test.qpdfOptions, false);
        // Cut before the cross-reference table: the trailer and its /ID go with it.
        const size_t xref = encrypted.rfind("\nxref\n");
        ASSERT_NE(xref, std::string::npos);
        const std::string source = encrypted.substr(0, xref + 1);
        ASSERT_NE(source.find("/Type /Page"), std::string::npos);
        PDF_Repair engine;
        host.messages.clear();
        RunJob(MakeSource(source), engine);
        EXPECT_EQ(lastJob.outcome, RepairResult::Outcome::NoPage);
        EXPECT_EQ(lastJob.message, kNoPageMessage);
        EXPECT_EQ(engine.SystemReason(), reason);
        EXPECT_EQ(host.messages, std::vector<std::string>{kNoPageMessage + "\n" + reason});
    }
}

// An /Encrypt dictionary written inside a classic trailer opens the file as an object would,
// and the new trailer carries it the same way.
TEST_F(EncryptedObjectStreams, EncryptDictionaryInsideTheTrailer)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= kPages; ++n)
        texts.push_back(PageText(n));
    std::string bytes = Encrypted(PlainPages(), "", "256");
    const size_t reference = bytes.find("/Encrypt ");
    const std::string header = "\n" + std::to_string(std::stoi(bytes.substr(reference + 9))) + " 0 obj";
    const size_t open = bytes.find("<<", bytes.find(header));
    PdfDictionary encrypt;
    size_t end = 0;
    ASSERT_TRUE(encrypt.Parse(reinterpret_cast<const uint8_t*>(bytes.data()) + open, bytes.size() - open, end));
    const std::string dictionary = bytes.substr(open, end);
    // The cross-reference stream's dictionary becomes a classic trailer naming the dictionary in place.
    const std::string cut = WithoutTrailer(bytes);
    const size_t xref = bytes.rfind(" 0 obj", bytes.find("/Type /XRef"));
    const size_t root = bytes.find("/Root ", xref);
    const size_t id = bytes.find("/ID ", xref);
    const std::string source = cut + "trailer\n<</Size 30" + bytes.substr(root, bytes.find('R', root) + 1 - root)
                               + "/Encrypt " + dictionary + bytes.substr(id, bytes.find(']', id) + 1 - id)
                               + ">>\n%%EOF\n";
    ExpectReadable(source, kPages, texts);
    const std::string output = ReadFileBytes(lastJob.outputPath);
    EXPECT_NE(output.find("/Encrypt " + dictionary + " \r"), std::string::npos);
}

// A password given with the job opens a file whose user password is not empty, as the user's
// or as the owner's: every page comes back, reading as the source does once decrypted. One that
// opens it neither way is refused: nothing in the object streams is read, and nothing written.
TEST_F(EncryptedObjectStreams, GivenPasswordOpensTheObjectStreams)
{
    const EncryptionCase revisions[] = {
        {"RC4 128 bits, revision 3", "128 --use-aes=n"},
        {"AES-128, revision 4", "128 --use-aes=y"},
        {"AES-256, revision 6", "256"},
    };
    struct PasswordCase {
        const char* name;
        std::string password;
        bool opens;
    };
    // The user password is longer than the 32 bytes revisions 2 to 4 take: they take its start.
    const std::string user = "user password of more than thirty-two bytes";
    const PasswordCase passwords[] = {
        {"user", user, true},
        {"owner", "owner", true},
        {"wrong", "user", false},
        {"none", "", false},
    };
    auto pageText = [&](const std::string& path) {
        auto [status, text] = RunCommand("qpdf --password='" + user + "' --decrypt '" + path + "' '"
                                         + dir.Path("clear.pdf") + "' && pdftotext '" + dir.Path("clear.pdf") + "' -");
        EXPECT_EQ(status, 0) << text;
        return text;
    };
    for (const EncryptionCase& revision : revisions) {
        // The source's text is read from the encrypted file before its damage.
        const std::string encrypted = Encrypted(PlainPages(), user, revision.qpdfOptions);
        const std::string sourceText = pageText(dir.Path("encrypted.pdf"));
        const std::string source = MakeSource(WithoutStartxref(encrypted));
        EXPECT_NE(sourceText.find(PageText(kPages)), std::string::npos) << sourceText;
        for (const PasswordCase& given : passwords) {
            SCOPED_TRACE(std::string(revision.name) + ", " + given.name + " password");
            std::filesystem::remove(settings.strDestFolder + "damaged.pdf");
            settings.password = given.password;
            PDF_Repair engine;
            RunJob(source, engine);
            EXPECT_EQ(engine.UserPasswordNeeded(), !given.opens);
            EXPECT_EQ(engine.PasswordRefused(), !given.opens && !given.password.empty());
            if (!given.opens) {
                EXPECT_EQ(lastJob.outcome, RepairResult::Outcome::NoPage);
                EXPECT_EQ(OutputFolderEntries(), std::vector<std::string>{});
                continue;
            }
            ASSERT_TRUE(lastJob.Written());
            EXPECT_EQ(engine.PagesListed(), static_cast<uint64_t>(kPages));
            const std::string output = ReadFileBytes(lastJob.outputPath);
            EXPECT_EQ(output.find(given.password), std::string::npos);
            EXPECT_EQ(pageText(lastJob.outputPath), sourceText);
        }
    }
}
