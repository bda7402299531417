#include "LargeImagePdf.h"

#include <cstdint>
#include <fstream>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kRow = size_t{1} << 20;

// One MiB of grey values with a pattern deflate finds at its fastest level.
std::vector<uint8_t> PatternRows()
{
    std::vector<uint8_t> rows(kRow);
    for (size_t i = 0; i < kRow; ++i)
        rows[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    return rows;
}

// Deflates the rows once more into out; a full flush ends each piece on a byte, with no reference
// to what came before, so the piece for the same rows is the same every time.
void DeflatePiece(z_stream& zs, std::vector<uint8_t>& rows, int flush, std::string& out)
{
    zs.next_in = rows.data();
    zs.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(rows.size());
    char buffer[1 << 16];
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        deflate(&zs, flush);
        out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
}

} // namespace

bool WriteLargeImagePdf(const std::string& path, int mebibytes)
{
    std::vector<uint8_t> rows = PatternRows();
    z_stream zs{};
    if (deflateInit(&zs, 1) != Z_OK)
        return false;
    std::string first; // with the zlib header
    std::string repeated;
    std::string last; // the final block and a checksum, replaced by the whole data's
    DeflatePiece(zs, rows, Z_FULL_FLUSH, first);
    DeflatePiece(zs, rows, Z_FULL_FLUSH, repeated);
    DeflatePiece(zs, rows, Z_FINISH, last);
    deflateEnd(&zs);
    const uLong rowsSum = adler32(1, rows.data(), static_cast<uInt>(rows.size()));
    uLong sum = rowsSum;
    for (int i = 1; i < mebibytes; ++i)
        sum = adler32_combine(sum, rowsSum, static_cast<z_off_t>(kRow));
    last.resize(last.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        last += static_cast<char>((sum >> shift) & 0xFF);
    const uint64_t length = first.size() + repeated.size() * static_cast<uint64_t>(mebibytes - 1) + last.size();

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        << "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        << "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 4 0 R >> >>"
        << " /Contents 5 0 R >>\nendobj\n"
        << "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 1024 /Height " << mebibytes * 1024
        << " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " << length << " >>\nstream\n"
        << first;
    for (int i = 1; i < mebibytes; ++i)
        out << repeated;
    const std::string contents = "q 612 0 0 792 0 0 cm /Im1 Do Q";
    out << last << "\nendstream\nendobj\n5 0 obj\n<< /Length " << contents.size() << " >>\nstream\n"
        << contents << "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R /Size 6 >>\n%%EOF\n";
    return bool(out.flush());
}
