#include <algorithm>
#include <vector>

#include "engine/PDF_Repair.h"
#include "engine/StreamMend.h"

namespace {

constexpr size_t kPiece = size_t{1} << 20;
// The header's first line is read from the start of the source, as the scan begins here.
constexpr uint64_t kAfterHeader = 8;

} // namespace

// A source whose every LF was turned into CR LF on its way (a text-mode transfer) holds no
// bare LF after its header, and a stream whose data outgrew its /Length by exactly the CRs
// added. A source that merely ends its lines with CR LF shows no such stream: it is copied
// as any other.
void PDF_Repair::DetectLineEndConversion()
{
    m_bLineEndsConverted = false;
    if (m_nSourceLength <= kAfterHeader || HasBareLineFeed())
        return;
    StreamMender mender(m_source, m_objects, m_nSourceLength, m_bEndstreamsWhole ? &m_endstreams : nullptr, false);
    for (const ObjectRecord& record : m_objects) {
        if (mender.ShowsLineEndConversion(record)) {
            m_bLineEndsConverted = true;
            return;
        }
        CheckPoint();
    }
}

// True when an LF that no CR precedes follows the header. Most sources hold one in their first
// few bytes, so only a converted one is read to its end.
bool PDF_Repair::HasBareLineFeed()
{
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPiece, m_nSourceLength)));
    uint8_t before = m_source.At(kAfterHeader - 1);
    for (uint64_t off = kAfterHeader; off < m_nSourceLength; off += piece.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), m_nSourceLength - off));
        m_source.ReadDirect(off, piece.data(), n);
        for (size_t i = 0; i < n; ++i) {
            if (piece[i] == '\n' && before != '\r')
                return true;
            before = piece[i];
        }
        CheckPoint();
    }
    return false;
}
