#include "core/LineEndRestore.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/PdfDictionary.h"
#include "core/PdfSyntax.h"
#include "core/StandardSecurity.h"
#include "core/StreamDecode.h"
#include "core/StreamFilters.h"
#include "core/ZlibStream.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
// The most CRs of the original's own CR LF pairs a search looks for.
constexpr size_t kMaxKeptPairs = 4;
constexpr size_t kPiece = size_t{1} << 16;
constexpr uint64_t kCheckPointEvery = 4 * kMiB;
// The most CRs of the original's own CR LF pairs the AES search keeps: in ciphertext one byte
// pair in 65 536 is CR LF.
constexpr size_t kMaxKeptAesPairs = 2;
// Clear text of a tried AES choice is inflated up to this size.
constexpr size_t kMaxCheckedClear = size_t{64} << 20;
constexpr size_t kAesBlock = 16;

enum class Fed { More, End, Fault };

// data[0, end) with the CR of each CR LF pair of data[0, n) dropped, but for the pairs whose CRs
// lie at `kept` (in order).
std::vector<uint8_t> WithoutAddedCrs(const uint8_t* data, size_t n, size_t end, const std::vector<size_t>& kept)
{
    std::vector<uint8_t> out;
    out.reserve(end);
    size_t next = 0;
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') {
            if (next == kept.size() || kept[next] != i)
                continue;
            ++next;
        }
        out.push_back(data[i]);
    }
    return out;
}

// A depth-first search with saved inflater states over the CR LF pairs of converted zlib data:
// at each pair the CR is dropped, or (a choice tried from the state kept there) kept. A fault
// of the inflater before a pair ends every branch that first keeps a CR at or after it. A wrong choice is seldom
// noticed before the Adler-32 at the end of the data (the codes fall back into step after a
// few symbols), so each CR the original held costs up to a run to the end for every earlier
// pair: the allowance finds such CRs in streams of some ten kilobytes, rarely in longer ones.
class FlateSearch {
public:
    FlateSearch(const uint8_t* data, size_t n, const std::function<void()>& checkPoint, uint64_t allowance)
        : m_data(data), m_n(n), m_nPairs(CountCrLf(data, n)), m_nLimit(n + allowance), m_checkPoint(checkPoint),
          m_scratch(kPiece)
    {
    }

    // The work done beyond one pass over the data.
    uint64_t Extra() const { return m_nWork > m_n ? m_nWork - m_n : 0; }

    std::optional<std::vector<uint8_t>> Run(std::optional<size_t> keptHint)
    {
        const size_t most = std::min(kMaxKeptPairs, m_nPairs);
        // The number /Length implies first, and one fewer before it: a length that counts the
        // line end before "endstream" as data counts one pair more than the data holds, and the
        // fewer CRs are kept, the sooner the search through their choices ends.
        std::vector<size_t> order;
        if (keptHint && *keptHint > 0 && *keptHint - 1 <= most)
            order.push_back(*keptHint - 1);
        if (keptHint && *keptHint <= most)
            order.push_back(*keptHint);
        for (size_t kept = 0; kept <= most; ++kept) {
            if (std::find(order.begin(), order.end(), kept) == order.end())
                order.push_back(kept);
        }
        for (size_t kept : order) {
            ZlibStream start(ZlibStream::Kind::Inflate);
            if (!start.Ready())
                return std::nullopt;
            m_kept.clear();
            if (Search(start, 0, 0, m_nPairs, kept))
                return Restored();
            if (m_bStopped)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    // Goes on from byte pos, with the next pair at or after `from`, `left` pairs to come and
    // `flips` CRs still to keep. The pairs are found as the search reaches them: a list of
    // them would cost more memory than the data itself.
    bool Search(ZlibStream& inflater, size_t pos, size_t from, size_t left, size_t flips)
    {
        for (; left > 0; --left) {
            if (left < flips)
                return false;
            const size_t point = NextPair(from);
            Fed fed = Feed(inflater, pos, point);
            if (fed != Fed::More)
                return fed == Fed::End;
            if (flips > 0) {
                // The inflater's state saved here, to try keeping this CR from it.
                ZlibStream trial(inflater);
                if (!trial.Ready())
                    return false;
                m_kept.push_back(point);
                if (Search(trial, point, point + 1, left - 1, flips - 1))
                    return true;
                m_kept.pop_back();
                if (m_bStopped)
                    return false;
            }
            pos = point + 1;
            from = point + 1;
        }
        return flips == 0 && Feed(inflater, pos, m_n) == Fed::End;
    }

    // Where the CR of the first CR LF pair at or after `from` lies; m_n when there is none.
    size_t NextPair(size_t from) const
    {
        while (from + 1 < m_n) {
            const void* cr = std::memchr(m_data + from, '\r', m_n - 1 - from);
            if (!cr)
                break;
            from = static_cast<size_t>(static_cast<const uint8_t*>(cr) - m_data);
            if (m_data[from + 1] == '\n')
                return from;
            ++from;
        }
        return m_n;
    }

    // Inflates bytes [from, to); on the end of the zlib data, m_nEnd is where it lies.
    Fed Feed(ZlibStream& inflater, size_t from, size_t to)
    {
        while (from < to) {
            const size_t piece = std::min(kPiece, to - from);
            if (m_nWork + piece > m_nLimit) {
                m_bStopped = true;
                return Fed::Fault;
            }
            m_nWork += piece;
            if (m_nWork >= m_nNextCheckPoint) {
                if (m_checkPoint)
                    m_checkPoint();
                m_nNextCheckPoint += kCheckPointEvery;
            }
            const Inflated inflated = InflatePiece(inflater, m_data + from, piece, m_scratch, {}, {});
            if (inflated == Inflated::End) {
                m_nEnd = from + (piece - inflater.Stream().avail_in);
                return Fed::End;
            }
            // A preset dictionary counts as a fault: nothing could prove the data.
            if (inflated != Inflated::NeedInput)
                return Fed::Fault;
            from += piece;
        }
        return Fed::More;
    }

    // The zlib data as the search found it: every CR of a pair before its end dropped, but
    // for the kept ones.
    std::vector<uint8_t> Restored() const { return WithoutAddedCrs(m_data, m_n, m_nEnd, m_kept); }

    const uint8_t* m_data;
    size_t m_n;
    size_t m_nPairs;
    std::vector<size_t> m_kept; // where the pairs whose CR stays lie, in order
    size_t m_nEnd = 0;
    uint64_t m_nWork = 0;
    uint64_t m_nLimit;
    uint64_t m_nNextCheckPoint = kCheckPointEvery;
    bool m_bStopped = false;
    const std::function<void()>& m_checkPoint;
    std::vector<uint8_t> m_scratch;
};

// Tries the choices of converted AES data: which CR LF pairs keep their CR (all the others lose
// theirs) and how much of its end is the line end before "endstream". Each choice is built and
// decrypted whole: a kept CR shifts every block after it, so no part of a wrong choice can be
// told apart before its end.
class AesSearch {
public:
    AesSearch(const uint8_t* data, size_t n, bool bFlate, const AesDecrypt& decrypt, uint64_t allowance)
        : m_data(data), m_n(n), m_bFlate(bFlate), m_decrypt(decrypt), m_nLimit(allowance)
    {
        for (size_t i = 0; i + 1 < n; ++i) {
            if (data[i] == '\r' && data[i + 1] == '\n')
                m_pairs.push_back(i);
        }
    }

    uint64_t Work() const { return m_nWork; }

    std::optional<std::vector<uint8_t>> Run(std::optional<uint64_t> declared)
    {
        const size_t most = std::min(kMaxKeptAesPairs, m_pairs.size());
        const size_t dropped = m_n - m_pairs.size();
        for (size_t kept = 0; kept <= most; ++kept) {
            // Data whose own line end is CR LF keeps it in the conversion.
            for (size_t strip : {size_t{1}, size_t{0}, size_t{2}}) {
                const size_t length = dropped + kept - std::min(strip, dropped + kept);
                if ((declared && *declared != length) || length < 2 * kAesBlock || length % kAesBlock != 0)
                    continue;
                m_found.reset();
                m_nFound = 0;
                m_kept.clear();
                Choose(0, kept, strip);
                if (m_bStopped || m_nFound > 1)
                    return std::nullopt;
                if (m_nFound == 1)
                    return std::move(m_found);
            }
        }
        return std::nullopt;
    }

private:
    // Every choice of `left` more kept pairs from index `from` on.
    void Choose(size_t from, size_t left, size_t strip)
    {
        if (left == 0) {
            Try(strip);
            return;
        }
        for (size_t i = from; i + left <= m_pairs.size() && !Done(); ++i) {
            m_kept.push_back(m_pairs[i]);
            Choose(i + 1, left - 1, strip);
            m_kept.pop_back();
        }
    }

    // Flate clear text proves the first choice that inflates; other clear text only a choice
    // no other one matches.
    bool Done() const { return m_bStopped || (m_bFlate ? m_nFound > 0 : m_nFound > 1); }

    void Try(size_t strip)
    {
        if (m_nWork + m_n > m_nLimit) {
            m_bStopped = true;
            return;
        }
        m_nWork += m_n;
        std::vector<uint8_t> bytes = WithoutAddedCrs(m_data, m_n, m_n, m_kept);
        const char* tail = strip == 2 ? "\r\n" : "\n";
        if (strip > 0 && (bytes.size() < strip || std::memcmp(bytes.data() + bytes.size() - strip, tail, strip) != 0))
            return;
        bytes.resize(bytes.size() - strip);
        std::optional<std::vector<uint8_t>> clear = m_decrypt(bytes.data(), bytes.size());
        if (!clear)
            return;
        if (m_bFlate) {
            std::vector<uint8_t> inflated;
            m_nWork += clear->size();
            if (InflateZlib(clear->data(), clear->size(), kMaxCheckedClear, inflated) != DecodeStatus::Complete)
                return;
        }
        ++m_nFound;
        m_found = std::move(bytes);
    }

    const uint8_t* m_data;
    size_t m_n;
    bool m_bFlate;
    const AesDecrypt& m_decrypt;
    std::vector<size_t> m_pairs; // where the CR of each CR LF pair lies
    std::vector<size_t> m_kept;  // those whose CR stays in the choice being built, in order
    std::optional<std::vector<uint8_t>> m_found;
    size_t m_nFound = 0;
    uint64_t m_nWork = 0;
    uint64_t m_nLimit;
    bool m_bStopped = false;
};

} // namespace

size_t CountCrLf(const uint8_t* bytes, size_t n)
{
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        pairs += bytes[i] == '\r' && bytes[i + 1] == '\n';
    return pairs;
}

bool HoldsBareLf(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
    }
    return false;
}

StreamCipher CipherOfStream(const StandardSecurity* security, bool bClear, int64_t number)
{
    StreamCipher cipher{bClear, {}};
    if (security && security->StreamsAes() && number > 0 && number <= INT32_MAX) {
        const auto object = static_cast<int32_t>(number);
        cipher.aes = [security, object](const uint8_t* data, size_t n) {
            return security->DecryptWholeAes(object, 0, data, n);
        };
    }
    return cipher;
}

std::optional<std::vector<uint8_t>> RestoreLineEnds(const PdfDictionary& dictionary, const uint8_t* converted, size_t n,
                                                    std::optional<uint64_t> declaredLength, const StreamCipher& cipher,
                                                    RestoreWork& work)
{
    if (CountCrLf(converted, n) == 0 || HoldsBareLf(converted, n))
        return std::nullopt;
    std::optional<std::vector<std::string>> filters = StreamFilters(dictionary);
    const bool flate = filters && !filters->empty() && filters->front() == "FlateDecode";
    if (cipher.aes)
        return RestoreAes(converted, n, declaredLength, flate, cipher.aes, work);
    if (cipher.bClear && flate)
        return RestoreFlate(converted, n, declaredLength, work);
    if (!declaredLength)
        return std::nullopt;
    return RestoreByLength(converted, n, *declaredLength);
}

std::optional<std::vector<uint8_t>> RestoreAes(const uint8_t* converted, size_t n,
                                               std::optional<uint64_t> declaredLength, bool bFlate,
                                               const AesDecrypt& decrypt, RestoreWork& work)
{
    AesSearch search(converted, n, bFlate, decrypt, std::min(kRestoreWork, work.nJobAllowance) + n);
    std::optional<std::vector<uint8_t>> restored = search.Run(declaredLength);
    work.nJobAllowance -= std::min(work.nJobAllowance, search.Work());
    return restored;
}

std::optional<std::vector<uint8_t>> RestoreFlate(const uint8_t* converted, size_t n,
                                                 std::optional<uint64_t> declaredLength, RestoreWork& work)
{
    // With a true /Length, the CRs to keep are what is left over once every added one is out.
    std::optional<size_t> keptHint;
    // The data ends before the line end that precedes "endstream".
    const auto end = static_cast<size_t>(EndBeforeLineEnd([converted](uint64_t i) { return converted[i]; }, 0, n));
    const size_t pairs = CountCrLf(converted, end);
    if (declaredLength && *declaredLength >= end - pairs && *declaredLength - (end - pairs) <= pairs)
        keptHint = static_cast<size_t>(*declaredLength - (end - pairs));
    FlateSearch search(converted, n, work.checkPoint, std::min(kRestoreWork, work.nJobAllowance));
    std::optional<std::vector<uint8_t>> restored = search.Run(keptHint);
    work.nJobAllowance -= std::min(work.nJobAllowance, search.Extra());
    return restored;
}

std::optional<std::vector<uint8_t>> RestoreByLength(const uint8_t* converted, size_t n, uint64_t declaredLength)
{
    // The data ends before the converted line end; without one, with the bytes. (Data that
    // ended with a CR or an LF of its own before "endstream" cannot be told from the line end:
    // the length then proves nothing.)
    const bool lineEnd = n >= 2 && converted[n - 2] == '\r' && converted[n - 1] == '\n';
    const size_t end = lineEnd ? n - 2 : n;
    const size_t pairs = CountCrLf(converted, end);
    if (pairs == 0 || end - pairs != declaredLength)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(end - pairs);
    for (size_t i = 0; i < end; ++i) {
        if (!(converted[i] == '\r' && i + 1 < end && converted[i + 1] == '\n'))
            out.push_back(converted[i]);
    }
    return out;
}
