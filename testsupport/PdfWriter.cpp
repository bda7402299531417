/*
 * Builds PDF files in memory for tests, along with the stream encodings they need. Each object
 * appended to the byte buffer has its file offset noted under its number, and both kinds of
 * cross-reference section are later built from those offsets. Objects destined for object streams
 * are queued first, and must be flushed with WriteObjectStreams before XrefStream, since the rows
 * for packed objects point to containers whose own offsets must be known by then. The free
 * functions at the end work on plain strings and keep no state.
 */
#include "testsupport/PdfWriter.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <zlib.h>

namespace {

// Pads on the left with zeros and never cuts: 17 in 10 digits gives 0000000017, while a longer
// number stays whole. Table entries rely on the ten digits to be exactly 20 bytes long.
std::string Padded(size_t value, size_t digits)
{
    std::string text = std::to_string(value);
    return std::string(digits - std::min(digits, text.size()), '0') + text;
}

// A field of a cross-reference stream row, most significant byte first.
void AppendField(std::string& row, uint64_t value, int bytes)
{
    // 300 in two bytes becomes 0x01 0x2C; bits above the field's width are dropped.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        row += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

void PdfWriter::NoteOffset(int number)
{
    const auto slot = static_cast<size_t>(number);
    // Skipped numbers get offset 0, which both cross-reference writers take as "no object here".
    if (m_offsets.size() <= slot)
        m_offsets.resize(slot + 1, 0);
    m_offsets[slot] = Offset();
}

void PdfWriter::Object(int number, const std::string& body)
{
    // The offset has to be noted before the append, or it would point past the object.
    NoteOffset(number);
    m_bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfWriter::Stream(int number, const std::string& data, const std::string& dictionaryEntries)
{
    Object(number,
           "<<" + dictionaryEntries + "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
}

void PdfWriter::UseNumbersBelow(int size)
{
    // Only grows the table, so offsets already noted survive. The new slots hold 0: they raise
    // /Size but get no entry in Xref.
    if (m_offsets.size() < static_cast<size_t>(size))
        m_offsets.resize(static_cast<size_t>(size), 0);
}

void PdfWriter::SpillTo(std::ostream& out)
{
    out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    // Offset() adds this count to the buffer's size, so it must grow before the buffer is emptied.
    m_nSpilled += m_bytes.size();
    m_bytes.clear();
}

void PdfWriter::Xref(const std::string& trailerEntries)
{
    const size_t start = Offset();
    m_bytes += "xref\n0 1\n0000000000 65535 f \n";
    for (size_t n = m_firstNew; n < m_offsets.size(); ++n) {
        if (m_offsets[n] == 0)
            continue;
        m_bytes += std::to_string(n) + " 1\n" + Padded(m_offsets[n], 10) + " 00000 n \n";
    }
    m_bytes += "trailer\n<</Size " + std::to_string(m_offsets.size()) + trailerEntries + ">>\nstartxref\n"
               + std::to_string(start) + "\n%%EOF\n";
    m_firstNew = m_offsets.size();
    m_lastXref = start;
}

void PdfWriter::Packed(int container, int number, const std::string& body)
{
    std::vector<std::pair<int, std::string>>& objects = m_packed[container];
    // The size before the append is the object's index within its container, so this line must
    // come first.
    m_packedPlaces[number] = PackedPlace{container, objects.size()};
    objects.emplace_back(number, body);
}

void PdfWriter::WriteObjectStreams()
{
    for (const auto& [container, objects] : m_packed)
        Object(container, ObjectStreamBody(objects));
    // m_packedPlaces is kept, because XrefStream still needs to know where each object went.
    m_packed.clear();
}

void PdfWriter::XrefStream(int number, const std::string& trailerEntries)
{
    // The stream lists itself, so nothing may be appended between this and taking `start` below.
    NoteOffset(number);
    int size = static_cast<int>(m_offsets.size());
    // Packed objects have no slot in m_offsets, so their numbers may lie beyond its end.
    for (const auto& [packedNumber, place] : m_packedPlaces)
        size = std::max(size, packedNumber + 1);

    // Rows of W [1 4 2], each coded against the row above it (PNG Up, filter type 2).
    const size_t columns = 7;
    std::string rows;
    std::string above(columns, '\0');
    for (int n = 0; n < size; ++n) {
        std::string row;
        auto packed = m_packedPlaces.find(n);
        if (packed != m_packedPlaces.end()) {
            AppendField(row, 2, 1);
            AppendField(row, static_cast<uint64_t>(packed->second.container), 4);
            AppendField(row, packed->second.index, 2);
        } else if (static_cast<size_t>(n) < m_offsets.size() && m_offsets[static_cast<size_t>(n)] != 0) {
            AppendField(row, 1, 1);
            AppendField(row, m_offsets[static_cast<size_t>(n)], 4);
            AppendField(row, 0, 2);
        } else {
            AppendField(row, 0, 1);
            AppendField(row, 0, 4);
            AppendField(row, n == 0 ? 65535 : 0, 2);
        }
        rows += '\x02';
        // Differences wrap modulo 256: 0x10 below 0xF0 is stored as 0x20. The first row is coded
        // against zeros.
        for (size_t i = 0; i < columns; ++i)
            rows += static_cast<char>(static_cast<uint8_t>(row[i]) - static_cast<uint8_t>(above[i]));
        // Keeps the plain row, not the coded one, as the next row's reference.
        above = row;
    }
    std::string data = Deflate(rows);
    const size_t start = Offset();
    m_bytes += std::to_string(number) + " 0 obj\n<</Type/XRef/Size " + std::to_string(size)
               + "/W [1 4 2]/Filter/FlateDecode/DecodeParms <</Predictor 12/Columns 7>>" + trailerEntries + "/Length "
               + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n"
               + std::to_string(start) + "\n%%EOF\n";
    m_lastXref = start;
}

ObjectStreamData PackObjects(const std::vector<std::pair<int, std::string>>& objects)
{
    std::string index;
    std::string body;
    for (const auto& [number, text] : objects) {
        // Offsets count from the start of the body: objects 4 `<<>>` and 5 `null` give the index
        // "4 0 5 5 ", and `first` is 8.
        index += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
    }
    return ObjectStreamData{index + body, index.size()};
}

std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects)
{
    ObjectStreamData packed = PackObjects(objects);
    std::string data = Deflate(packed.data);
    return "<</Type/ObjStm/N " + std::to_string(objects.size()) + "/First " + std::to_string(packed.first)
           + "/Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

std::string AsciiHex(const std::string& bytes)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    for (char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would otherwise give a negative index.
        const auto c = static_cast<unsigned char>(byte);
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text + ">";
}

std::string RunLengthCopies(const std::string& bytes)
{
    std::string coded;
    for (size_t at = 0; at < bytes.size(); at += 128) {
        const std::string run = bytes.substr(at, 128);
        // The length byte is one less than the run: 300 bytes give runs of 128, 128 and 44, led by
        // 127, 127 and 43. Empty input leaves just the end mark.
        coded += static_cast<char>(run.size() - 1);
        coded += run;
    }
    return coded + '\x80';
}

std::string Deflate(const std::string& bytes, int level)
{
    // compress2 reads `size` as the room available and sets it to the bytes written, hence the
    // resize afterwards.
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), level)
        != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

std::string Inflate(const std::string& data)
{
    std::string out(1 << 20, '\0');
    // Output beyond this room makes uncompress fail, so larger data also returns the marker text.
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                   data.size())
        != Z_OK)
        return "<not inflated>";
    out.resize(size);
    return out;
}

std::string ConvertedLineEnds(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Looks back in the input rather than the output, so each LF of a blank line gets its own
        // CR and existing CR LF pairs stay unchanged.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}
