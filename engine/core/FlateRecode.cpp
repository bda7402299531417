#include "core/FlateRecode.h"

#include <algorithm>
#include <functional>

#include "core/ZlibStream.h"

namespace {

constexpr size_t kPiece = size_t{1} << 16;

// Inflates [from, to) of the source and hands the output to sink, at most `limit` bytes of it;
// a sink that returns false ends the work. The status says how the data ended. checkPoint
// runs before each piece: a large stream is work enough to be held or ended in.
FlateCheck InflatePieces(SourceReader& source, uint64_t from, uint64_t to, uint64_t limit, const InflateSink& sink,
                         const CheckPointFunction& checkPoint)
{
    FlateCheck check;
    ZlibStream inflater(ZlibStream::Kind::Inflate);
    if (!inflater.Ready())
        return check;
    // No larger than the data and the output allowed need: a small stream costs little memory.
    std::vector<uint8_t> in(static_cast<size_t>(std::min<uint64_t>(kPiece, to - from)));
    std::vector<uint8_t> out(static_cast<size_t>(std::clamp<uint64_t>(limit, 1, kPiece)));
    // Counts the output, up to the limit, and its last line end before handing it on.
    const InflateSink take = [&](const uint8_t* bytes, size_t got) {
        if (got > limit - check.nGood) {
            check.status = DecodeStatus::TooLarge;
            got = static_cast<size_t>(limit - check.nGood);
        }
        for (size_t i = got; i > 0; --i) {
            if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') {
                check.nGoodLines = check.nGood + i;
                break;
            }
        }
        check.nGood += got;
        if (got > 0 && !sink(bytes, got))
            check.status = DecodeStatus::TooLarge;
        return check.status != DecodeStatus::TooLarge;
    };
    for (uint64_t off = from;;) {
        if (off >= to) {
            // Input used up before the end of the zlib stream: cut short.
            check.status = DecodeStatus::Partial;
            break;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, to - off));
        source.ReadDirect(off, in.data(), n);
        off += n;
        const Inflated inflated = InflatePiece(inflater, in.data(), n, out, take, checkPoint);
        check.nTaken = off - from - inflater.Stream().avail_in;
        if (inflated == Inflated::NeedInput)
            continue;
        if (inflated == Inflated::End)
            check.status = DecodeStatus::Complete;
        else if (inflated == Inflated::NeedDictionary)
            check.status = DecodeStatus::Unsupported;
        else if (inflated == Inflated::Fault)
            check.status = DecodeStatus::Partial;
        break;
    }
    return check;
}

// A deflater whose output goes onto `out`, never beyond maxEncoded bytes.
class Compressor {
public:
    // expected: about how much input comes, for the size of the output piece.
    Compressor(std::vector<uint8_t>& out, size_t maxEncoded, uint64_t expected)
        : m_deflater(ZlibStream::Kind::Deflate), m_out(out), m_nMax(maxEncoded)
    {
        out.clear();
        if (m_deflater.Ready())
            m_piece.resize(static_cast<size_t>(std::min<uint64_t>(
                kPiece, deflateBound(&m_deflater.Stream(), static_cast<uLong>(std::min<uint64_t>(expected, kPiece))))));
    }

    bool Ready() const { return m_deflater.Ready(); }

    // Compresses n more bytes; with bLast also ends the zlib stream.
    bool Take(const uint8_t* bytes, size_t n, bool bLast)
    {
        z_stream& zs = m_deflater.Stream();
        // zlib's interface takes no const input.
        zs.next_in = const_cast<Bytef*>(bytes);
        zs.avail_in = static_cast<uInt>(n);
        const int flush = bLast ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            zs.next_out = m_piece.data();
            zs.avail_out = static_cast<uInt>(m_piece.size());
            const int result = deflate(&zs, flush);
            const size_t made = m_piece.size() - zs.avail_out;
            if (result == Z_STREAM_ERROR || m_out.size() + made > m_nMax)
                return false;
            m_out.insert(m_out.end(), m_piece.data(), m_piece.data() + made);
            if (bLast ? result == Z_STREAM_END : zs.avail_out != 0)
                return true;
        }
    }

private:
    ZlibStream m_deflater;
    std::vector<uint8_t>& m_out;
    size_t m_nMax;
    std::vector<uint8_t> m_piece;
};

} // namespace

FlateCheck CheckFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t maxOut,
                      const CheckPointFunction& checkPoint)
{
    return InflatePieces(
        source, from, to, maxOut, [](const uint8_t*, size_t) { return true; }, checkPoint);
}

uint64_t ZeroedRunIn(SourceReader& source, uint64_t from, uint64_t to)
{
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPiece, to - from)));
    uint64_t runStart = from;
    for (uint64_t off = from; off < to;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), to - off));
        source.ReadDirect(off, piece.data(), n);
        for (size_t i = 0; i < n; ++i) {
            if (piece[i] != 0)
                runStart = off + i + 1;
            else if (off + i + 1 - runStart >= kZeroedRun)
                return runStart;
        }
        off += n;
    }
    return to;
}

bool RecodeFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t good, size_t maxEncoded,
                 std::vector<uint8_t>& out, const CheckPointFunction& checkPoint)
{
    Compressor compressor(out, maxEncoded, good);
    if (!compressor.Ready())
        return false;
    bool fits = true;
    FlateCheck check = InflatePieces(
        source, from, to, good,
        [&](const uint8_t* bytes, size_t n) {
            fits = compressor.Take(bytes, n, false);
            return fits;
        },
        checkPoint);
    bool done = fits && check.nGood == good && compressor.Take(nullptr, 0, true);
    if (!done)
        out.clear();
    return done;
}

bool DeflateBytes(const uint8_t* bytes, size_t n, size_t maxEncoded, std::vector<uint8_t>& out)
{
    Compressor compressor(out, maxEncoded, n);
    const bool done = compressor.Ready() && compressor.Take(bytes, n, true);
    if (!done)
        out.clear();
    return done;
}
