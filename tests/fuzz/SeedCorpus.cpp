// Writes the fuzzers' seed corpus: small valid and damaged PDFs made with the tests' PDF
// writer (object streams and cross-reference streams included), number texts, and stream
// dictionaries with their data. Usage: dovrel-fuzz-seeds FOLDER
// The files land in FOLDER/<target>/, one folder per fuzz target.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "testsupport/PdfWriter.h"

namespace {

namespace fs = std::filesystem;

using Seeds = std::map<std::string, std::string>;

const std::string kContents = "BT /F1 12 Tf 72 712 Td (Hello) Tj ET";

// Catalog 1, page tree 2, font 3, pages 4 and 6 with their contents 5 and 7.
void WriteDocument(PdfWriter& pdf)
{
    // The numbers matter to the callers: IncrementalUpdate writes 1 and 4 again, and AddPdfSeeds
    // cuts the file inside page 4.
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2/MediaBox [0 0 612 792]>>");
    pdf.Object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    pdf.Object(4, "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents 5 0 R>>");
    pdf.Stream(5, kContents);
    // Differs from page 4 on purpose of coverage: a blank between /Type and /Page, and an array of
    // two content streams in place of a single reference.
    pdf.Object(6, "<</Type /Page/Parent 2 0 R/Contents [7 0 R 5 0 R]>>");
    pdf.Stream(7, kContents);
}

std::string ValidPdf()
{
    PdfWriter pdf;
    WriteDocument(pdf);
    pdf.Xref("/Root 1 0 R/ID[<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>]");
    return pdf.Bytes();
}

std::string IncrementalUpdate()
{
    PdfWriter pdf;
    WriteDocument(pdf);
    pdf.Xref("/Root 1 0 R");
    // Page 4 and catalog 1 now occur twice in the file, the later copies with other entries, so a
    // reader has to choose between versions.
    pdf.Object(4, "<</Type/Page/Parent 2 0 R/Contents 7 0 R/Rotate 90>>");
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/PageMode/UseOutlines>>");
    pdf.Xref("/Root 1 0 R/Prev 9");
    return pdf.Bytes();
}

std::string ObjectStreams()
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    // The first number is the object stream that holds the object: 1, 2 and 4 go into stream 10,
    // and 6 into stream 11.
    pdf.Packed(10, 1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Packed(10, 2, "<</Type/Pages/Kids [4 0 R 6 0 R]/Count 2>>");
    pdf.Packed(10, 4, "<</Type/Page/Parent 2 0 R/Contents 5 0 R>>");
    pdf.Packed(11, 6, "<</Type/Page/Parent 2 0 R>>");
    // A stream object cannot be packed into an object stream, so the contents stay at the top
    // level.
    pdf.Stream(5, kContents);
    pdf.WriteObjectStreams();
    pdf.XrefStream(12, "/Root 1 0 R");
    return pdf.Bytes();
}

// An object stream whose data is stored without a filter, and one whose data is not zlib.
std::string PlainAndBrokenObjectStreams()
{
    ObjectStreamData packed = PackObjects({{4, "<</Type/Page/Contents 5 0 R>>"}, {5, "(text)"}});
    // Stream 11 claims a billion objects, far more than its few bytes could hold. Its data opens
    // with x\x9c, a valid zlib header, so inflating fails only on the bytes after it.
    return "%PDF-1.5\n1 0 obj\n<</Type/Catalog>>\nendobj\n10 0 obj\n<</Type/ObjStm/N 2/First "
           + std::to_string(packed.first) + "/Length " + std::to_string(packed.data.size()) + ">>\nstream\n"
           + packed.data + "\nendstream\nendobj\n11 0 obj\n<</Type/ObjStm/N 1000000000/First 4/Filter/FlateDecode>>\n"
           + "stream\nx\x9c not zlib\nendstream\nendobj\ntrailer\n<</Size 12/Root 1 0 R>>\n";
}

// A page object that names the same content stream many times.
std::string ManyContents()
{
    std::string refs;
    for (int i = 0; i < 200; ++i)
        refs += "5 0 R ";
    return "%PDF-1.4\n4 0 obj\n<</Type/Page/Contents [" + refs + "]>>\nendobj\n5 0 obj\n<<>>\nendobj\n";
}

// Streams to mend: a /Length that misses, Flate data damaged in the middle, an indirect
// /Length, and a last stream cut off by the end of the file.
std::string DamagedStreams()
{
    std::string flate = Deflate(std::string(2000, 'q') + kContents);
    // XOR with a value other than zero is sure to change the byte. The damage sits halfway, so the
    // zlib header and the first part of the data stay intact.
    flate[flate.size() / 2] = static_cast<char>(flate[flate.size() / 2] ^ 0x5A);
    // Stream 5 states 999 bytes but holds 36. Stream 7 takes its /Length from object 8, which says
    // 36, while only 12 bytes of its data come before the end of the file.
    return "%PDF-1.4\n4 0 obj\n<</Type/Page/Contents [5 0 R 6 0 R 7 0 R]>>\nendobj\n"
           "5 0 obj\n<</Length 999>>\nstream\n"
           + kContents
           + "\nendstream\nendobj\n"
             "6 0 obj\n<</Filter/FlateDecode/Length "
           + std::to_string(flate.size()) + ">>\nstream\n" + flate + "\nendstream\nendobj\n8 0 obj\n"
           + std::to_string(kContents.size())
           + "\nendobj\n"
             "7 0 obj\n<</Length 8 0 R/Filter/FlateDecode>>\nstream\n"
           + Deflate(kContents).substr(0, 12);
}

// Every LF turned into CR LF, as a text-mode transfer does: an object stream, a deflated
// content stream, and an uncompressed one whose /Length shows the conversion.
std::string LineEndsConverted()
{
    PdfWriter pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    pdf.Packed(10, 1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Packed(10, 2, "<</Type/Pages/Kids [4 0 R]/Count 1>>");
    pdf.Packed(10, 4, "<</Type/Page/Parent 2 0 R/Contents [5 0 R 6 0 R]>>");
    // The two added line feeds make 40 bytes of content; after the conversion they are 42, and
    // that difference is what /Length can reveal.
    pdf.Stream(5, "q\n" + kContents + "\nQ");
    std::string lines;
    // The number, running from 0 to 308841, makes each line different, so the text does not
    // deflate to almost nothing as exact repeats would.
    for (int i = 0; i < 40; ++i)
        lines += kContents + " " + std::to_string(i * 7919) + "\n";
    const std::string flate = Deflate(lines);
    // Object takes the body as text, so the dictionary, the keywords and the deflated data are
    // joined here. /Length is the size before the conversion below.
    pdf.Object(6,
               "<</Filter/FlateDecode/Length " + std::to_string(flate.size()) + ">>\nstream\n" + flate + "\nendstream");
    pdf.WriteObjectStreams();
    pdf.XrefStream(12, "/Root 1 0 R");
    std::string converted;
    for (size_t i = 0; i < pdf.Bytes().size(); ++i) {
        // Adds a CR only where none stands before the LF: "a\nb" becomes "a\r\nb", and "\r\n"
        // stays as it is. The loop covers binary stream data too, so compressed bytes equal to LF
        // also gain a CR.
        if (pdf.Bytes()[i] == '\n' && (i == 0 || pdf.Bytes()[i - 1] != '\r'))
            converted += '\r';
        converted += pdf.Bytes()[i];
    }
    return converted;
}

void AddPdfSeeds(Seeds& seeds)
{
    const std::string valid = ValidPdf();
    seeds["valid"] = valid;
    seeds["incremental-update"] = IncrementalUpdate();
    seeds["object-streams"] = ObjectStreams();
    seeds["object-streams-plain-and-broken"] = PlainAndBrokenObjectStreams();
    // The 9 keeps "/Contents" itself and drops its value, so the file ends inside the dictionary
    // of page 4.
    seeds["truncated-in-a-page"] = valid.substr(0, valid.find("/Contents 5 0 R") + 9);
    // Keeps the five characters of "/Size" and three more, so the trailer dictionary is never
    // closed.
    seeds["truncated-in-the-trailer"] = valid.substr(0, valid.find("/Size") + 8);
    std::string crLines = valid;
    // Swaps byte for byte, so the length and all offsets in the cross-reference table stay as they
    // were.
    for (char& c : crLines) {
        if (c == '\n')
            c = '\r';
    }
    seeds["cr-line-ends"] = crLines;
    seeds["no-line-breaks"] = "%PDF-1.3 1 0 obj <</Type/Catalog>> endobj 2 0 obj <</Type/Page/Contents 3 0 R>> "
                              "endobj 3 0 obj (x) endobj trailer <</Size 4/Root 1 0 R>>";
    // Holds a generation of 1, an object without endobj, an object starting on the line of the
    // previous endobj, a negative number, and a number too large for 32 bits.
    seeds["odd-objects"] =
        "%PDF-1.7\n5 1 obj\n<<>>\nendobj\n3 0 obj\n(lost)\n4 0 obj\n<</Type/Page>>\nendobj 13 0 obj\n"
        "<</Type/Catalog/Pages 9 0 R>>\nendobj\n-7 0 obj\n<<>>\nendobj\n99999999999 0 obj\n<<>>\nendobj\n";
    // No object has a /Type, so only /Kids and /Contents hint at the page tree. One reference is
    // set off by a CR, and the last array is cut off after its R, the case the probe's limit
    // allows for.
    seeds["kids-only"] = "%PDF-1.4\n2 0 obj\n<</Kids [3 0 R 5 0 R\r7 0 R]>>\nendobj\n3 0 obj\n<<>>\nendobj\n"
                         "5 0 obj\n<</Contents 9 0 R>>\nendobj\n7 0 obj\n<</Kids [8 0 R";
    seeds["encrypted"] = "%PDF-1.6\n1 0 obj\n<</Type/Catalog>>\nendobj\n2 0 obj\n<</Filter/Standard/V 2>>\nendobj\n"
                         "3 0 obj\n<</DecodeParms <</Predictor 12>>>>\nendobj\n"
                         "trailer\n<</Size 4/Root 1 0 R/Encrypt 2 0 R/ID [(a b) <01>]>>\n";
    seeds["many-contents"] = ManyContents();
    // "Kids" starts at offset 7, one byte before the probe's first position, and the file ends
    // right after the trailer's "<<".
    seeds["keywords-at-the-start"] = "%PDF-1.Kids [1 0 R]\ntrailer<<";
    seeds["damaged-streams"] = DamagedStreams();
    seeds["line-ends-converted"] = LineEndsConverted();
}

void AddNumberSeeds(Seeds& seeds)
{
    // Covers the rules of strtol: leading blanks, signs, trailing text and clamping. "+2147483648"
    // must give 2147483647, "-2147483649" gives -2147483648, and "-" and "+-5" give 0. The last
    // text is split in two literals because "\x805" would be read as a single escape.
    const char* const texts[] = {"123",
                                 "  -42x",
                                 "+2147483648",
                                 "99999999999999999999",
                                 "\t\n\v\f\r7",
                                 "-",
                                 "-2147483649",
                                 "0 0 R",
                                 "+-5",
                                 ("\x80"
                                  "5")};
    int n = 0;
    for (const char* text : texts)
        seeds["number-" + std::to_string(n++)] = text;
}

void AddStreamSeeds(Seeds& dictionaries, Seeds& streams)
{
    // Packs the hard parts of the syntax into one dictionary: a #20 escape in a name, nested and
    // escaped parentheses, a comment between entries, and a dictionary inside an array.
    dictionaries["names-and-strings"] = "<</Type/ObjStm/N 3/First 12/Na#20me (a (nested) \\) string)/Hex <4142>"
                                        "% comment\n/Arr [1 [2] <</In 3>>]/Ref 12 0 R/Neg -4/Real 1.5>>";
    dictionaries["filters"] = "<</Filter[/FlateDecode]/DecodeParms[<</Predictor 12/Columns 5/Colors 1>>]>>";
    // Lacks the closing ">>", so the parser meets the end of the data while entries are still
    // open.
    dictionaries["unclosed"] = "<</Type/XRef/Size 9/Root 1 0 R/ID[<01><02>]/Encrypt 4 0 R";

    std::vector<std::pair<int, std::string>> objects = {{4, "<</Type/Page>>"}, {5, "(text)"}, {6, "[1 2 3]"}};
    streams["deflated"] = ObjectStreamBody(objects);
    ObjectStreamData packed = PackObjects(objects);
    // Has neither /Length nor endstream: FuzzObjectStream takes everything after the "stream" line
    // as data.
    streams["plain"] = "<</Type/ObjStm/N 3/First " + std::to_string(packed.first) + ">>\nstream\n" + packed.data;
    // Two rows of a filter byte and three columns. Filter 2 is PNG's Up, which adds the row above,
    // so 1 2 3 is followed by 2 3 4.
    std::string rows = "\x02\x01\x02\x03\x02\x01\x01\x01";
    streams["png-up"] =
        "<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 3>>/N 1/First 0>>\nstream\n" + Deflate(rows);
    // Deflates a megabyte of blanks to a tiny input. That is a quarter of the 4 MB kMaxDecoded of
    // the stream targets, so it decodes in full but holds no object.
    streams["bomb"] =
        "<</Type/ObjStm/N 1/First 0/Filter/FlateDecode>>\r\nstream\r\n" + Deflate(std::string(1 << 20, ' '));
}

void WriteSeeds(const fs::path& folder, const Seeds& seeds)
{
    // An existing folder is fine: files of the same name are overwritten and others stay. The seed
    // names become file names, so they must not contain a slash.
    fs::create_directories(folder);
    for (const auto& [name, bytes] : seeds)
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dovrel-fuzz-seeds FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    Seeds pdfs;
    Seeds numbers;
    Seeds dictionaries;
    Seeds streams;
    AddPdfSeeds(pdfs);
    AddNumberSeeds(numbers);
    AddStreamSeeds(dictionaries, streams);
    // These targets all read whole PDF files, so each gets the same set; the folder names must
    // match those in FuzzTargets, where the replay test gets them.
    for (const char* target : {"repair_job", "record_page", "record_catalog", "parse_trailer", "parse_kids"})
        WriteSeeds(root / target, pdfs);
    WriteSeeds(root / "parse_decimal", numbers);
    WriteSeeds(root / "stream_dictionary", dictionaries);
    WriteSeeds(root / "object_stream", streams);
    // A target added to the table without seeds here is reported, but the exit status stays 0.
    // Only the folder's presence is checked, so one left by an earlier run counts as well.
    for (const FuzzTarget& target : FuzzTargets()) {
        if (!fs::is_directory(root / std::string(target.name)))
            std::cerr << "no seeds for " << target.name << "\n";
    }
    return 0;
}
