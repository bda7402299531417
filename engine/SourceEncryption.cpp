#include <algorithm>

#include "engine/ObjectStreams.h"
#include "engine/PdfStrings.h"

namespace {

// An /Encrypt dictionary is read up to this long.
constexpr uint64_t kMaxEncryptObject = 64 * 1024;

// The first string of an /ID array's text, or "" when it has none.
std::string FirstIdString(std::string_view idText)
{
    size_t pos = idText.find_first_of("(<");
    std::optional<std::string> first = pos == std::string_view::npos ? std::nullopt : ReadPdfString(idText, pos);
    return first.value_or("");
}

} // namespace

// An encrypted file's object streams can be read only with its file key: the standard security
// handler gives it when the empty user password opens the file. A file that needs a real one
// keeps its object streams as they are.
void PDF_Repair::OpenEncryption(const std::vector<MarkedStream>& streams)
{
    if (std::all_of(streams.begin(), streams.end(), [](const MarkedStream& stream) { return stream.bXref; }))
        return;
    int32_t number = m_bEncrypt ? m_nEncryptObject : 0;
    std::string_view idText(reinterpret_cast<const char*>(m_idText.data()), m_bId ? m_nIdLength : 0);
    for (auto stream = streams.rbegin(); !m_bEncrypt && stream != streams.rend(); ++stream) {
        std::optional<int32_t> encrypt = stream->bXref ? stream->dictionary.Reference("Encrypt") : std::nullopt;
        if (encrypt) {
            number = *encrypt;
            idText = stream->dictionary.Raw("ID").value_or("");
            break;
        }
    }
    OpenSecurity(number, idText);
}

// Opens the standard security handler with the empty user password from the /Encrypt object
// `number` and the trailer's /ID; at most once per job.
void PDF_Repair::OpenSecurity(int32_t number, std::string_view idText)
{
    if (m_bSecurityTried)
        return;
    m_bSecurityTried = true;
    auto record = std::find_if(m_objects.begin(), m_objects.end(),
                               [number](const ObjectRecord& r) { return r.nNumber == number; });
    if (number <= 0 || record == m_objects.end() || record->nEnd <= record->nStart)
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(record->nEnd - record->nStart, kMaxEncryptObject)));
    m_source.Read(record->nStart, bytes.data(), bytes.size());
    PdfDictionary encrypt;
    if (!ParseObjectDictionary(bytes, encrypt))
        return;
    StandardSecurity security;
    switch (security.Open(encrypt, FirstIdString(idText))) {
    case StandardSecurity::Opening::Opened:
        m_security = std::move(security);
        break;
    case StandardSecurity::Opening::NeedsPassword:
        m_bUserPasswordNeeded = true;
        break;
    case StandardSecurity::Opening::Unsupported:
        break;
    }
}

// The writers move strings into the new catalog and into pages: they need the file key also
// where no object stream asked for it.
// A file without object streams tells nothing of a password it needs: the strings keep their
// bytes then.
void PDF_Repair::OpenSecurityForStrings()
{
    const bool passwordNeeded = m_bUserPasswordNeeded;
    OpenSecurity(m_nEncryptObject,
                 std::string_view(reinterpret_cast<const char*>(m_idText.data()), m_bId ? m_nIdLength : 0));
    m_bUserPasswordNeeded = passwordNeeded;
}

// Replaces the first `size` bytes of an object stream's data by their clear text. False when
// they cannot be decrypted.
bool PDF_Repair::DecryptObjectStream(const MarkedStream& stream, std::vector<uint8_t>& data, size_t& size)
{
    if (!m_security->StreamsEncrypted())
        return true;
    if (stream.mark.nNumber <= 0 || stream.mark.nNumber > INT32_MAX)
        return false;
    std::optional<std::vector<uint8_t>> clear =
        m_security->DecryptStream(static_cast<int32_t>(stream.mark.nNumber), 0, data.data(), size);
    if (!clear)
        return false;
    data = std::move(*clear);
    size = data.size();
    return true;
}
