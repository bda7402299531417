#include "core/FlateRecode.h"

#include <algorithm>
#include <functional>
#include <zlib.h>

namespace {

constexpr size_t kPiece = size_t{1} << 16;

using Sink = std::function<bool(const uint8_t*, size_t)>;

// Frees a zlib state however its work ends: a check point may end the job by throwing.
template <int (*End)(z_streamp)> class ZlibState {
public:
    explicit ZlibState(z_stream& zs) : m_zs(zs) {}
    ZlibState(const ZlibState&) = delete;
    ZlibState& operator=(const ZlibState&) = delete;
    ~ZlibState() { End(&m_zs); }

private:
    z_stream& m_zs;
};

// Inflates [from, to) of the source and hands the output to sink, at most `limit` bytes of it;
// a sink that returns false ends the work. The status says how the data ended. checkPoint
// runs before each piece: a large stream is work enough to be held or ended in.
FlateCheck InflatePieces(SourceReader& source, uint64_t from, uint64_t to, uint64_t limit, const Sink& sink,
                         const CheckPointFunction& checkPoint)
{
    FlateCheck check;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return check;
    ZlibState<inflateEnd> inflater(zs);
    std::vector<uint8_t> in(kPiece);
    std::vector<uint8_t> out(kPiece);
    uint64_t off = from;
    for (;;) {
        if (checkPoint)
            checkPoint();
        if (zs.avail_in == 0) {
            if (off >= to) {
                // Input used up before the end of the zlib stream: cut short.
                check.status = DecodeStatus::Partial;
                break;
            }
            size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, to - off));
            source.ReadDirect(off, in.data(), n);
            off += n;
            zs.next_in = in.data();
            zs.avail_in = static_cast<uInt>(n);
        }
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        int result = inflate(&zs, Z_NO_FLUSH);
        size_t got = out.size() - zs.avail_out;
        if (got > limit - check.nGood) {
            check.status = DecodeStatus::TooLarge;
            got = static_cast<size_t>(limit - check.nGood);
        }
        for (size_t i = got; i > 0; --i) {
            if (out[i - 1] == '\n' || out[i - 1] == '\r') {
                check.nGoodLines = check.nGood + i;
                break;
            }
        }
        check.nGood += got;
        if (got > 0 && !sink(out.data(), got)) {
            check.status = DecodeStatus::TooLarge;
            break;
        }
        if (check.status == DecodeStatus::TooLarge)
            break;
        if (result == Z_STREAM_END) {
            check.status = DecodeStatus::Complete;
            break;
        }
        if (result == Z_NEED_DICT) {
            check.status = DecodeStatus::Unsupported;
            break;
        }
        // A fault in the data; also no progress with input and room left, which zlib never
        // gives for sound data.
        if ((result != Z_OK && result != Z_BUF_ERROR) || (result == Z_BUF_ERROR && zs.avail_in > 0 && got == 0)) {
            check.status = DecodeStatus::Partial;
            break;
        }
    }
    return check;
}

} // namespace

FlateCheck CheckFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t maxOut,
                      const CheckPointFunction& checkPoint)
{
    return InflatePieces(
        source, from, to, maxOut, [](const uint8_t*, size_t) { return true; }, checkPoint);
}

bool RecodeFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t good, size_t maxEncoded,
                 std::vector<uint8_t>& out, const CheckPointFunction& checkPoint)
{
    out.clear();
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    ZlibState<deflateEnd> deflater(zs);
    std::vector<uint8_t> piece(kPiece);
    // Compresses what zs holds as input onto out; with Z_FINISH also ends the zlib stream.
    auto compress = [&](int flush) {
        for (;;) {
            zs.next_out = piece.data();
            zs.avail_out = static_cast<uInt>(piece.size());
            int result = deflate(&zs, flush);
            size_t made = piece.size() - zs.avail_out;
            if (result == Z_STREAM_ERROR || out.size() + made > maxEncoded)
                return false;
            out.insert(out.end(), piece.data(), piece.data() + made);
            if (flush == Z_FINISH ? result == Z_STREAM_END : zs.avail_out != 0)
                return true;
        }
    };
    bool fits = true;
    FlateCheck check = InflatePieces(
        source, from, to, good,
        [&](const uint8_t* bytes, size_t n) {
            // zlib's interface takes no const input.
            zs.next_in = const_cast<Bytef*>(bytes);
            zs.avail_in = static_cast<uInt>(n);
            fits = compress(Z_NO_FLUSH);
            return fits;
        },
        checkPoint);
    bool done = fits && check.nGood == good && compress(Z_FINISH);
    if (!done)
        out.clear();
    return done;
}
