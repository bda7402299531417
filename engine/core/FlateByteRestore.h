#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Finding again one byte of zlib data that damage changed (a flipped bit, a byte written over).
// Inflating stops, or the Adler-32 at the end fails, at or after the damage; the damaged byte
// lies before that point. Each position before it is tried with each of the 255 other values,
// nearest first, from an inflater's state saved shortly before it, and the first choice that
// inflates to the end with its checksum matching is the original: a wrong one would need the
// codes to stay sound to the end and the checksum to agree by chance.

// What a search may spend, in tries (one value at one position) and in work (bytes taken in and
// given out by the inflater): per stream, and for a whole job (the job's allowance, which each
// stream's search uses up). Bounded in work, not in time, so that the result does not depend on
// how fast the machine is.
constexpr uint64_t kByteRestoreTries = uint64_t{255} * 1024;
constexpr uint64_t kByteRestoreWork = uint64_t{16} << 20;
constexpr uint64_t kJobByteRestoreTries = uint64_t{255} * 8192;
constexpr uint64_t kJobByteRestoreWork = uint64_t{256} << 20;
struct ByteRestoreWork {
    std::function<void()> checkPoint; // called now and then during long work (none when empty)
    uint64_t nJobTries = kJobByteRestoreTries;
    uint64_t nJobWork = kJobByteRestoreWork;

    bool Spent() const { return nJobTries == 0 || nJobWork == 0; }
};

// True when zlib data that fails to inflate was mended by setting one of its bytes back: `data`
// then holds the original, which inflates to its end (only white space may follow) with the
// checksum matching. False, with data unchanged, when it inflates as it is, or no one byte
// within the allowance mends it.
bool RestoreChangedByte(std::vector<uint8_t>& data, ByteRestoreWork& work);
