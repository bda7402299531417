#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PdfDictionary;

// Undoing a line-end conversion that turned every bare LF of a file into CR LF (a text-mode
// transfer, a mail gateway, a version-control filter). In converted stream data every CR LF
// pair is either an LF of the original with a CR added, or a CR LF pair the original already
// held; no bare LF is left.

// Stream data is restored in memory up to this size; a longer stream is mended as any other.
constexpr size_t kMaxRestoredStream = size_t{32} << 20;

// What restoring may spend. Each Flate stream's search may take, beyond one pass over its
// data, kRestoreWork bytes of inflating out of the job's allowance; checkPoint (when set) is
// called now and then during long work.
constexpr uint64_t kRestoreWork = uint64_t{16} << 20;
constexpr uint64_t kJobRestoreWork = uint64_t{256} << 20;
struct RestoreWork {
    std::function<void()> checkPoint;
    uint64_t nJobAllowance = kJobRestoreWork;
};

// CR LF pairs wholly inside the bytes.
size_t CountCrLf(const uint8_t* bytes, size_t n);

// The original of converted stream data. `converted` holds the bytes from the stream's data
// start up to its "endstream" keyword. Flate data (first filter FlateDecode, when bInflate) is
// restored only when it inflates completely with its Adler-32 matching; any other data only
// when its length without the added CRs is exactly `declaredLength`. Nothing when the
// original cannot be proved.
std::optional<std::vector<uint8_t>> RestoreLineEnds(const PdfDictionary& dictionary, const uint8_t* converted, size_t n,
                                                    std::optional<uint64_t> declaredLength, bool bInflate,
                                                    RestoreWork& work);

// The zlib data at the start of `converted` with the added CRs taken out: each CR LF pair
// loses its CR unless keeping it makes the data inflate. The choices are tried in order,
// keeping the inflater's state at each, fewest kept CRs first (the number that declaredLength
// implies before any other), within one pass and the allowance of `work`.
std::optional<std::vector<uint8_t>> RestoreFlate(const uint8_t* converted, size_t n,
                                                 std::optional<uint64_t> declaredLength, RestoreWork& work);

// The data with the CR of every CR LF pair taken out, when that leaves exactly declaredLength
// bytes before the CR LF that precedes "endstream" (or, without one, before "endstream").
std::optional<std::vector<uint8_t>> RestoreByLength(const uint8_t* converted, size_t n, uint64_t declaredLength);
