/*
 * Ties the setup and release of a zlib stream to an object's lifetime, and runs inflate in a loop
 * over one piece of input. Position and window stay in the inflater between calls, so successive
 * pieces go to InflatePiece in order with the same one, after Ready has been checked.
 */
#include "core/ZlibStream.h"

ZlibStream::ZlibStream(Kind kind) : m_kind(kind)
{
    const int result = kind == Kind::Inflate ? inflateInit(&m_zs) : deflateInit(&m_zs, Z_DEFAULT_COMPRESSION);
    m_bReady = result == Z_OK;
}

ZlibStream::ZlibStream(ZlibStream& other) : m_kind(other.m_kind)
{
    if (other.m_bReady)
        m_bReady =
            (m_kind == Kind::Inflate ? inflateCopy(&m_zs, &other.m_zs) : deflateCopy(&m_zs, &other.m_zs)) == Z_OK;
}

ZlibStream::~ZlibStream()
{
    if (!m_bReady)
        return;
    if (m_kind == Kind::Inflate)
        inflateEnd(&m_zs);
    else
        deflateEnd(&m_zs);
}

Inflated InflatePiece(ZlibStream& inflater, const uint8_t* in, size_t n, std::vector<uint8_t>& out,
                      const InflateSink& sink, const std::function<void()>& beforeEach)
{
    z_stream& zs = inflater.Stream();
    // zlib's interface takes no const input.
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(n);
    // A full buffer asks for another round even with no input left. With 100 bytes of room and
    // exactly 200 to come, the third call makes nothing and gives Z_BUF_ERROR, which leaves 100
    // free and ends in NeedInput.
    do {
        if (beforeEach)
            beforeEach();
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&zs, Z_NO_FLUSH);
        const size_t made = out.size() - zs.avail_out;
        if (made > 0 && sink && !sink(out.data(), made))
            return Inflated::Stopped;
        if (result == Z_STREAM_END)
            return Inflated::End;
        if (result == Z_NEED_DICT)
            return Inflated::NeedDictionary;
        // Z_BUF_ERROR means no progress: with input left, which zlib never gives for sound data.
        if ((result != Z_OK && result != Z_BUF_ERROR) || (result == Z_BUF_ERROR && zs.avail_in > 0))
            return Inflated::Fault;
        // Output that filled the room may have more behind it.
    } while (zs.avail_in > 0 || zs.avail_out == 0);
    return Inflated::NeedInput;
}
