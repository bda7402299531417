#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PdfDictionary;
class StandardSecurity;

// Undoing a line-end conversion that turned the bare LFs of a file into CR LF (a text-mode
// transfer, a mail gateway, a version-control filter), stream by stream: a file may hold
// converted streams beside others (a header line left as it was, an update appended later).
// In converted stream data every CR LF pair is either an LF of the original with a CR added,
// or a CR LF pair the original already held; no bare LF is left.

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

// Whether the bytes hold an LF that no CR precedes (the first byte's LF counts).
bool HoldsBareLf(const uint8_t* bytes, size_t n);

// AES stream data in clear, or nothing when it is not whole blocks with sound padding.
using AesDecrypt = std::function<std::optional<std::vector<uint8_t>>(const uint8_t* data, size_t n)>;

// What a stream's data is under. Clear data (bClear) can be inflated; AES data (aes set) has
// the evidence of its blocks and padding, and of its clear text inflating; data under another
// cipher has only its length.
struct StreamCipher {
    bool bClear = true;
    AesDecrypt aes;
};

// The cipher of object `number`'s stream data: AES when `security` (the handler that opened
// the source, if any) encrypts streams so; bClear tells that the source is not encrypted.
StreamCipher CipherOfStream(const StandardSecurity* security, bool bClear, int64_t number);

// The original of stream data, when it shows a conversion of its own: no bare LF, at least one
// CR LF pair, and a proof. `converted` holds the bytes from the stream's data start up to its
// "endstream" keyword. Clear Flate data (first filter FlateDecode) is proved by inflating
// completely with its Adler-32 matching; AES data by decrypting (see RestoreAes); any other
// data by its length without the added CRs being exactly `declaredLength`. Nothing when the
// original cannot be proved, or the data needs nothing taken out.
std::optional<std::vector<uint8_t>> RestoreLineEnds(const PdfDictionary& dictionary, const uint8_t* converted, size_t n,
                                                    std::optional<uint64_t> declaredLength, const StreamCipher& cipher,
                                                    RestoreWork& work);

// Converted AES data: each CR LF pair loses its CR unless the original held the pair, and the
// line end before "endstream" (CR LF, LF or none) is no data. A choice is proved when its data
// is whole blocks with sound padding and, for Flate data (bFlate), its clear text inflates
// completely; other clear text is proved only by being the one choice of its kind that
// decrypts. Fewest kept CRs first (the number that declaredLength implies), within the
// allowance of `work`.
std::optional<std::vector<uint8_t>> RestoreAes(const uint8_t* converted, size_t n,
                                               std::optional<uint64_t> declaredLength, bool bFlate,
                                               const AesDecrypt& decrypt, RestoreWork& work);

// The zlib data at the start of `converted` with the added CRs taken out: each CR LF pair
// loses its CR unless keeping it makes the data inflate. The choices are tried in order,
// keeping the inflater's state at each, fewest kept CRs first (the number that declaredLength
// implies before any other), within one pass and the allowance of `work`.
std::optional<std::vector<uint8_t>> RestoreFlate(const uint8_t* converted, size_t n,
                                                 std::optional<uint64_t> declaredLength, RestoreWork& work);

// The data with the CR of every CR LF pair taken out, when that leaves exactly declaredLength
// bytes before the CR LF that precedes "endstream" (or, without one, before "endstream").
std::optional<std::vector<uint8_t>> RestoreByLength(const uint8_t* converted, size_t n, uint64_t declaredLength);
