#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/SourceReader.h"
#include "core/StreamDecode.h"

// What inflating a stream's zlib data found: Complete, Partial (a fault, or data cut short
// before the end of the zlib stream), TooLarge (more output than allowed), or Unsupported
// (zlib data that needs a preset dictionary). nGood counts the bytes inflated before the fault
// or the limit, nGoodLines those up to the last line end (CR or LF) among them, nTaken the bytes
// of zlib data the inflater had taken when it stopped.
struct FlateCheck {
    DecodeStatus status = DecodeStatus::Unsupported;
    uint64_t nGood = 0;
    uint64_t nGoodLines = 0;
    uint64_t nTaken = 0;
};

// The job's check point, run between pieces of work (none when empty); it may throw to end the job.
using CheckPointFunction = std::function<void()>;

// Inflates the zlib data at [from, to) of the source a piece at a time, keeping none of the
// output, so a stream of any size costs a few fixed buffers. Stops beyond maxOut bytes.
FlateCheck CheckFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t maxOut,
                      const CheckPointFunction& checkPoint);

// Where the first run of at least kZeroedRun zero bytes begins in [from, to) of the source; `to`
// when there is none. Deflate data holds no such run of its own (it would be the same code
// over and over, 256 bits long): a run like it is a block of the file written over with zeros,
// through which an inflater runs on, replaying what it made before.
constexpr size_t kZeroedRun = 32;
uint64_t ZeroedRunIn(SourceReader& source, uint64_t from, uint64_t to);

// Compresses n bytes into `out`. False, with `out` empty, when the result would be longer than
// maxEncoded or zlib fails.
bool DeflateBytes(const uint8_t* bytes, size_t n, size_t maxEncoded, std::vector<uint8_t>& out);

// Compresses again the first `good` bytes that the zlib data at [from, to) inflates to (as
// CheckFlate counted them), into `out`. False, with `out` empty, when the result would be
// longer than maxEncoded or zlib fails.
bool RecodeFlate(SourceReader& source, uint64_t from, uint64_t to, uint64_t good, size_t maxEncoded,
                 std::vector<uint8_t>& out, const CheckPointFunction& checkPoint);
