#include <algorithm>
#include <cstring>

#include "repair/ObjectStreams.h"
#include "repair/PDF_Repair.h"

namespace {

bool NamesSizeAndRoot(const PdfDictionary& dictionary)
{
    return dictionary.Integer("Size").value_or(0) > 0 && dictionary.Reference("Root");
}

} // namespace

// A file that keeps its cross-reference data in streams has no "trailer" keyword. When the
// scan found no complete trailer, the dictionary of the last cross-reference stream that names
// /Size and /Root (else of the last one) takes its place, with its /Encrypt and /ID.
void PDF_Repair::TakeXrefStreamTrailer(const std::vector<MarkedStream>& streams)
{
    if (!m_found.trailers.empty() && !m_found.bTrailerIncomplete)
        return;
    const PdfDictionary* chosen = nullptr;
    for (const MarkedStream& stream : streams) {
        if (stream.bXref && (NamesSizeAndRoot(stream.dictionary) || !chosen || !NamesSizeAndRoot(*chosen)))
            chosen = &stream.dictionary;
    }
    if (!chosen)
        return;
    const int32_t size = static_cast<int32_t>(std::min<uint64_t>(chosen->Integer("Size").value_or(0), INT32_MAX));
    const int32_t root = chosen->Reference("Root").value_or(0);
    if (std::optional<int32_t> encrypt = chosen->Reference("Encrypt")) {
        m_found.bEncrypt = true;
        m_found.nEncryptObject = *encrypt;
    }
    std::optional<std::string_view> id = chosen->Raw("ID");
    if (id && id->front() == '[' && id->size() <= m_found.idText.size()) {
        std::memcpy(m_found.idText.data(), id->data(), id->size());
        m_found.nIdLength = id->size();
        m_found.bId = true;
    }
    const int32_t info = chosen->Reference("Info").value_or(0);
    m_found.trailers.push_front(TrailerRecord{size, root, m_found.nEncryptObject, info});
    m_found.bTrailerIncomplete = size == 0 || root == 0;
}
