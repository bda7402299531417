#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"

// Writes PDFs the way producers do, and remembers where each object lies, for a correct
// cross-reference table or stream.
class PdfWriter {
public:
    explicit PdfWriter(std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : m_bytes(std::move(header)) {}

    void Object(int number, const std::string& body);
    void Stream(int number, const std::string& data);
    // A cross-reference section for the objects written since the last one, then the trailer.
    void Xref(const std::string& trailerEntries);

    // Keeps an object for the object stream `container`, which WriteObjectStreams writes.
    void Packed(int container, int number, const std::string& body);
    // Writes every object stream with its packed objects, deflated.
    void WriteObjectStreams();
    // A cross-reference stream (object `number`) for every object so far, its rows coded with
    // the PNG Up predictor, then startxref. trailerEntries go into its dictionary.
    void XrefStream(int number, const std::string& trailerEntries);

    size_t LastXref() const { return m_lastXref; }
    std::string& Bytes() { return m_bytes; }

private:
    struct PackedPlace {
        int container;
        size_t index;
    };
    void NoteOffset(int number);

    std::string m_bytes;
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

// zlib-compressed bytes.
std::string Deflate(const std::string& bytes);

// Runs a shell command; returns its exit status and its standard output and error.
std::pair<int, std::string> RunCommand(const std::string& command);

// Repairs PDFs made in the tests and opens the results with other readers: qpdf must find no
// fault, pdfinfo must count the pages and pdftotext must find the texts. Skipped when the
// tools are missing, failed when they are required (tests/RequiredTools.h).
class ReaderCheckedTest : public EngineTest {
protected:
    void SetUp() override;
    void ExpectReadable(const std::string& bytes, int pages, const std::vector<std::string>& texts = {});
    // The text of each page of the last output, page by page, white space at the ends aside.
    void ExpectPageTexts(const std::vector<std::string>& texts);
};
