#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <zlib.h>

// A zlib stream from its init to its end, however its work ends: a check point may end the job
// by throwing.
class ZlibStream {
public:
    enum class Kind { Inflate, Deflate };

    explicit ZlibStream(Kind kind);
    // A copy of another's whole state (input taken, window), to try a choice from.
    explicit ZlibStream(ZlibStream& other);
    ~ZlibStream();
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    bool Ready() const { return m_bReady; }
    z_stream& Stream() { return m_zs; }

private:
    z_stream m_zs{};
    Kind m_kind;
    bool m_bReady = false;
};

// How inflating a piece of input ended.
enum class Inflated {
    NeedInput,      // all of it taken, all output handed on: the zlib data goes on
    End,            // the end of the zlib data
    Fault,          // corrupt data
    NeedDictionary, // zlib data made with a preset dictionary
    Stopped,        // the sink wanted no more
};

// Takes output as it is made; false stops the inflating.
using InflateSink = std::function<bool(const uint8_t* data, size_t n)>;

// Inflates in[0, n) with the inflater, a piece of `out` at a time, and hands each piece made to
// sink (when set) before looking at how zlib ended. beforeEach (when set) runs before each call
// to zlib, so work that inflates far is held or ended in as it goes.
Inflated InflatePiece(ZlibStream& inflater, const uint8_t* in, size_t n, std::vector<uint8_t>& out,
                      const InflateSink& sink, const std::function<void()>& beforeEach);
