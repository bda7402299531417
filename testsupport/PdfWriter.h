#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Writes PDFs the way producers do, and remembers where each object lies, for a correct
// cross-reference table or stream.
class PdfWriter {
public:
    explicit PdfWriter(std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : m_bytes(std::move(header)) {}

    void Object(int number, const std::string& body);
    // A stream object; dictionaryEntries go into its dictionary before /Length.
    void Stream(int number, const std::string& data, const std::string& dictionaryEntries = "");
    // A cross-reference section for the objects written since the last one, then the trailer.
    void Xref(const std::string& trailerEntries);

    // Keeps an object for the object stream `container`, which WriteObjectStreams writes.
    void Packed(int container, int number, const std::string& body);
    // Writes every object stream with its packed objects, deflated.
    void WriteObjectStreams();
    // A cross-reference stream (object `number`) for every object so far, its rows coded with
    // the PNG Up predictor, then startxref. trailerEntries go into its dictionary.
    void XrefStream(int number, const std::string& trailerEntries);

    // Bytes written as they are, such as a deliberately wrong cross-reference table.
    void Put(const std::string& bytes) { m_bytes += bytes; }
    // Object numbers below size are in use in the bytes the writer started with: the next
    // cross-reference section's trailer counts them in its /Size.
    void UseNumbersBelow(int size);
    // Writes the bytes so far to out and lets go of them, for files too large to hold; offsets
    // keep counting from the start of the file.
    void SpillTo(std::ostream& out);

    size_t LastXref() const { return m_lastXref; }
    // The bytes not yet spilled: the whole file when SpillTo was never called.
    std::string& Bytes() { return m_bytes; }
    // Where the next byte goes in the file.
    size_t Offset() const { return m_nSpilled + m_bytes.size(); }

private:
    struct PackedPlace {
        int container;
        size_t index;
    };
    void NoteOffset(int number);

    std::string m_bytes;
    size_t m_nSpilled = 0;
    std::vector<size_t> m_offsets;
    size_t m_firstNew = 0;
    size_t m_lastXref = 0;
    std::map<int, std::vector<std::pair<int, std::string>>> m_packed;
    std::map<int, PackedPlace> m_packedPlaces;
};

// An object stream's decoded data: the index of number and offset pairs, then the objects.
struct ObjectStreamData {
    std::string data;
    size_t first = 0;
};
ObjectStreamData PackObjects(const std::vector<std::pair<int, std::string>>& objects);
// The dictionary and deflated stream of an object stream holding `objects`.
std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects);

// The bytes as ASCII hexadecimal digits ended by ">", as /ASCIIHexDecode reads them.
std::string AsciiHex(const std::string& bytes);
// The bytes in runs of at most 128 copied bytes, then the end mark, as /RunLengthDecode reads them.
std::string RunLengthCopies(const std::string& bytes);
// zlib-compressed bytes at `level` (zlib's 1 to 9).
std::string Deflate(const std::string& bytes, int level = 9);
// zlib-compressed data inflated (up to 1 MiB), or "<not inflated>" when it does not inflate whole.
std::string Inflate(const std::string& data);
// What a text-mode transfer does to a file: every LF that no CR precedes gets one.
std::string ConvertedLineEnds(const std::string& bytes);
