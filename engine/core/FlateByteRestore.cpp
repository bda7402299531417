#include "core/FlateByteRestore.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "core/PdfSyntax.h"
#include "core/ZlibStream.h"

namespace {

constexpr size_t kOutPiece = size_t{1} << 15;
// The inflater's state is saved every kStateEvery bytes of input on the first pass, the last
// kStatesKept of them: positions are tried back to the oldest.
constexpr size_t kStateEvery = 1024;
constexpr size_t kStatesKept = 4;
constexpr uint64_t kCheckPointEvery = uint64_t{4} << 20;
// A try costs a copy of the inflater's state (its window above all) besides what it inflates.
constexpr uint64_t kWorkOfACopy = 512;

enum class Fed { More, End, Fault, Spent };

class ByteSearch {
public:
    ByteSearch(std::vector<uint8_t>& data, ByteRestoreWork& work)
        : m_data(data), m_work(work), m_nTryLimit(std::min(kByteRestoreTries, work.nJobTries)),
          m_nWorkLimit(std::min(kByteRestoreWork, work.nJobWork)), m_out(kOutPiece)
    {
    }

    bool Run()
    {
        const bool found = Search();
        m_work.nJobTries -= std::min(m_work.nJobTries, m_nTries);
        m_work.nJobWork -= std::min(m_work.nJobWork, m_nWork);
        return found;
    }

private:
    struct Saved {
        size_t at; // the input taken before the state
        std::unique_ptr<ZlibStream> state;
    };

    bool Search()
    {
        std::deque<Saved> saved;
        size_t fault = 0;
        if (!FirstPass(saved, fault))
            return false;
        for (size_t p = fault; p-- > saved.front().at;) {
            auto base = std::find_if(saved.rbegin(), saved.rend(), [p](const Saved& s) { return s.at <= p; });
            // The state before position p, from which each of its values is tried.
            ZlibStream before(*base->state);
            size_t stop = 0;
            if (!before.Ready() || Feed(before, base->at, p, stop) != Fed::More)
                return false;
            if (TryValues(before, p))
                return true;
            if (m_bSpent)
                return false;
        }
        return false;
    }

    // Inflates the data as it is, saving states on the way; true with `fault` set to where it
    // failed (the end of the data when it ran out first).
    bool FirstPass(std::deque<Saved>& saved, size_t& fault)
    {
        auto start = std::make_unique<ZlibStream>(ZlibStream::Kind::Inflate);
        if (!start->Ready())
            return false;
        ZlibStream inflater(*start);
        if (!inflater.Ready())
            return false;
        saved.push_back({0, std::move(start)});
        for (size_t at = 0;;) {
            const size_t to = std::min(m_data.size(), at + kStateEvery);
            const Fed fed = Feed(inflater, at, to, fault);
            if (fed == Fed::Fault)
                return true;
            // Sound data needs nothing; a search that cannot afford one pass finds nothing.
            if (fed != Fed::More)
                return false;
            if (to == m_data.size()) {
                fault = to;
                return true;
            }
            at = to;
            auto state = std::make_unique<ZlibStream>(inflater);
            if (!state->Ready())
                return false;
            saved.push_back({at, std::move(state)});
            if (saved.size() > kStatesKept)
                saved.pop_front();
        }
    }

    // Each other value at position p, from the state before it; the byte keeps the value that
    // inflates to the end, else its own. The values go up from 0: where several would do (the
    // unused bits after the last code), the one with those bits clear is what zlib wrote.
    bool TryValues(ZlibStream& before, size_t p)
    {
        const uint8_t original = m_data[p];
        for (unsigned value = 0; value < 256; ++value) {
            if (value == original)
                continue;
            if (m_nTries == m_nTryLimit || m_bSpent)
                break;
            ++m_nTries;
            m_nWork += kWorkOfACopy;
            m_data[p] = static_cast<uint8_t>(value);
            ZlibStream trial(before);
            size_t end = 0;
            if (trial.Ready() && Feed(trial, p, m_data.size(), end) == Fed::End && OnlyWhiteSpaceFrom(end))
                return true;
        }
        m_data[p] = original;
        m_bSpent = m_bSpent || m_nTries == m_nTryLimit;
        return false;
    }

    // Inflates data [from, to); `stop` is where the inflater stopped on a fault or the end of
    // the zlib data.
    Fed Feed(ZlibStream& inflater, size_t from, size_t to, size_t& stop)
    {
        if (from == to)
            return Fed::More;
        const Inflated inflated = InflatePiece(
            inflater, m_data.data() + from, to - from, m_out,
            [this](const uint8_t*, size_t made) {
                m_nWork += made;
                m_bSpent = m_bSpent || m_nWork > m_nWorkLimit;
                return !m_bSpent;
            },
            [this] {
                if (m_nWork >= m_nNextCheckPoint) {
                    if (m_work.checkPoint)
                        m_work.checkPoint();
                    m_nNextCheckPoint = m_nWork + kCheckPointEvery;
                }
            });
        stop = to - inflater.Stream().avail_in;
        m_nWork += stop - from;
        if (m_nWork > m_nWorkLimit)
            m_bSpent = true;
        switch (inflated) {
        case Inflated::NeedInput:
            return Fed::More;
        case Inflated::End:
            return Fed::End;
        case Inflated::Stopped:
            return Fed::Spent;
        case Inflated::Fault:
        case Inflated::NeedDictionary:
            break;
        }
        return Fed::Fault;
    }

    bool OnlyWhiteSpaceFrom(size_t at) const
    {
        return PastWhiteSpace(m_data.data(), m_data.size(), at) == m_data.size();
    }

    std::vector<uint8_t>& m_data;
    ByteRestoreWork& m_work;
    uint64_t m_nTryLimit;
    uint64_t m_nWorkLimit;
    uint64_t m_nTries = 0;
    uint64_t m_nWork = 0;
    uint64_t m_nNextCheckPoint = kCheckPointEvery;
    bool m_bSpent = false;
    std::vector<uint8_t> m_out;
};

} // namespace

bool RestoreChangedByte(std::vector<uint8_t>& data, ByteRestoreWork& work)
{
    if (data.empty() || data.size() > UINT32_MAX || work.Spent())
        return false;
    return ByteSearch(data, work).Run();
}
