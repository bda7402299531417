#include <algorithm>

#include "core/CryptoPrimitives.h"
#include "core/PdfStrings.h"
#include "core/WipeText.h"
#include "repair/EngineHost.h"
#include "repair/ObjectStreams.h"
#include "repair/PDF_Repair.h"

namespace {

// An /Encrypt dictionary is read up to this long.
constexpr uint64_t kMaxEncryptObject = 64 * 1024;
// A security handler's dictionary names its handler within its first bytes.
constexpr size_t kEncryptLookahead = 512;
constexpr size_t kSearchCheckStride = 4096;
// What a revision 5 or 6 dictionary holds for the file key to be had from it.
constexpr const char* kAes256Entries[] = {"O", "U", "OE", "UE", "Perms"};

// The first string of an /ID array's text, or "" when it has none.
std::string FirstIdString(std::string_view idText)
{
    size_t pos = idText.find_first_of("(<");
    std::optional<std::string> first = pos == std::string_view::npos ? std::nullopt : ReadPdfString(idText, pos);
    return first.value_or("");
}

} // namespace

// An encrypted file's object streams can be read only with its file key: the standard security
// handler gives it when the empty user password, or the password the user gave, opens the file.
// A file that needs another one keeps its object streams as they are.
void PDF_Repair::OpenEncryption(const std::vector<MarkedStream>& streams)
{
    if (std::all_of(streams.begin(), streams.end(), [](const MarkedStream& stream) { return stream.bXref; }))
        return;
    int32_t number = m_found.bEncrypt ? m_found.nEncryptObject : 0;
    std::string_view idText(reinterpret_cast<const char*>(m_found.idText.data()), m_found.bId ? m_found.nIdLength : 0);
    for (auto stream = streams.rbegin(); !m_found.bEncrypt && stream != streams.rend(); ++stream) {
        std::optional<int32_t> encrypt = stream->bXref ? stream->dictionary.Reference("Encrypt") : std::nullopt;
        if (encrypt) {
            number = *encrypt;
            idText = stream->dictionary.Raw("ID").value_or("");
            break;
        }
    }
    OpenSecurity(number, idText);
}

// Opens the standard security handler with the job's password (the empty user password when
// none was given) from the /Encrypt object
// `number` (or the dictionary the trailer holds itself) and the trailer's /ID; at most once
// per job.
void PDF_Repair::OpenSecurity(int32_t number, std::string_view idText)
{
    if (m_found.bSecurityTried)
        return;
    m_found.bSecurityTried = true;
    PdfDictionary encrypt;
    size_t end = 0;
    if (!m_found.inlineEncrypt.empty()) {
        if (!encrypt.Parse(reinterpret_cast<const uint8_t*>(m_found.inlineEncrypt.data()), m_found.inlineEncrypt.size(),
                           end))
            return;
    } else {
        auto record = std::find_if(m_found.objects.begin(), m_found.objects.end(),
                                   [number](const ObjectRecord& r) { return r.nNumber == number; });
        if (number <= 0 || record == m_found.objects.end() || record->nEnd <= record->nStart)
            return;
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min(record->nEnd - record->nStart, kMaxEncryptObject)));
        m_source.Read(record->nStart, bytes.data(), bytes.size());
        if (!ParseObjectDictionary(bytes, encrypt))
            return;
    }
    StandardSecurity security;
    switch (security.Open(encrypt, FirstIdString(idText), m_settings.password)) {
    case StandardSecurity::Opening::Opened:
        m_found.security = std::move(security);
        return;
    case StandardSecurity::Opening::NeedsPassword:
        break;
    case StandardSecurity::Opening::Unsupported:
        return;
    }
    // The host may have the password (the user types it): asked again until it opens or none comes.
    bool refused = !m_settings.password.empty();
    std::string given;
    while (m_pHost->AskPassword(m_strSourcePath, refused, given)) {
        StandardSecurity retry;
        const StandardSecurity::Opening opening = retry.Open(encrypt, FirstIdString(idText), given);
        WipeText(given);
        if (opening == StandardSecurity::Opening::Opened) {
            m_found.security = std::move(retry);
            return;
        }
        refused = true;
    }
    m_found.bUserPasswordNeeded = true;
    m_found.bPasswordRefused = refused;
}

// The writers move strings into the new catalog and into pages: they need the file key also
// where no object stream asked for it.
// A file without object streams tells nothing of a password it needs: the strings keep their
// bytes then. A password the user gave that does not open it is told all the same.
void PDF_Repair::OpenSecurityForStrings()
{
    const bool passwordNeeded = m_found.bUserPasswordNeeded;
    OpenSecurity(m_found.nEncryptObject, std::string_view(reinterpret_cast<const char*>(m_found.idText.data()),
                                                          m_found.bId ? m_found.nIdLength : 0));
    m_found.bUserPasswordNeeded = passwordNeeded;
}

// Replaces the first `size` bytes of an object stream's data by their clear text. False when
// they cannot be decrypted.
bool PDF_Repair::DecryptObjectStream(const MarkedStream& stream, std::vector<uint8_t>& data, size_t& size)
{
    if (!m_found.security->StreamsEncrypted())
        return true;
    if (stream.mark.nNumber <= 0 || stream.mark.nNumber > INT32_MAX)
        return false;
    std::optional<std::vector<uint8_t>> clear =
        m_found.security->DecryptStream(static_cast<int32_t>(stream.mark.nNumber), 0, data.data(), size);
    if (!clear)
        return false;
    data = std::move(*clear);
    size = data.size();
    return true;
}

// A file whose trailer is lost (no trailer, no cross-reference stream) still holds its standard
// security handler's dictionary among its objects. At revisions 5 and 6 the file key needs no
// /ID: the file is opened with it, and the new trailer names it, with an /ID of its own. At
// revisions 2 to 4 the key was made with the lost /ID: it cannot be had, and streams coded with
// it cannot be read.
void PDF_Repair::FindLostEncryption()
{
    if (!m_found.trailers.empty() || m_found.bEncrypt)
        return;
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < m_found.objects.size(); ++index) {
        if (index % kSearchCheckStride == 0)
            CheckPoint();
        const ObjectRecord& record = m_found.objects[index];
        if (!IsSaneNumber(record.nNumber) || record.nStart >= m_nSourceLength || record.nEnd <= record.nStart
            || record.nEnd - record.nStart > kMaxEncryptObject)
            continue;
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(record.nEnd - record.nStart, kEncryptLookahead)));
        m_source.Read(record.nStart, bytes.data(), bytes.size());
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).find("/Standard")
            == std::string_view::npos)
            continue;
        PdfDictionary encrypt;
        if (!ReadRecordBytes(record, bytes, m_source) || !ParseObjectDictionary(bytes, encrypt)
            || encrypt.Name("Filter") != "Standard")
            continue;
        const uint64_t revision = encrypt.Integer("R").value_or(0);
        const bool keyed = std::all_of(std::begin(kAes256Entries), std::end(kAes256Entries),
                                       [&encrypt](const char* key) { return encrypt.Raw(key).has_value(); });
        if ((revision == 5 || revision == 6) && keyed) {
            m_found.bEncrypt = true;
            m_found.nEncryptObject = static_cast<int32_t>(record.nNumber);
            MakeNewId(bytes);
        } else if (revision >= 2 && revision <= 4) {
            m_found.bKeyLostWithTrailer = StandardSecurity::EncryptsStreams(encrypt);
        }
        return;
    }
}

// An /ID for a file that lost its own: both strings the digest of the security handler's
// dictionary and the source's length, so that the same source always gets the same one.
void PDF_Repair::MakeNewId(const std::vector<uint8_t>& encryptObject)
{
    Crypto::Bytes seed = encryptObject;
    const std::string length = FormatDecimal(m_nSourceLength);
    seed.insert(seed.end(), length.begin(), length.end());
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : Crypto::Digest(Crypto::DigestKind::Md5, seed)) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    const std::string id = "[<" + hex + "><" + hex + ">]";
    std::copy(id.begin(), id.end(), m_found.idText.begin());
    m_found.nIdLength = id.size();
    m_found.bId = true;
}

// Revisions that disagree on encryption (a plain document and an encrypted copy of it appended
// as an update, or the other way round): the newest revision decides, for its objects and its
// /Encrypt together. The objects of the revisions that decided otherwise are left out: none is
// ever written under a key that is not its own, nor a coded one without its key.
void PDF_Repair::KeepRevisionsOfOneEncryption()
{
    std::vector<RevisionEnd> ends = m_found.revisionEnds;
    std::sort(ends.begin(), ends.end(),
              [](const RevisionEnd& a, const RevisionEnd& b) { return a.nOffset < b.nOffset; });
    if (ends.empty())
        return;
    const bool encrypted = ends.back().bEncrypted;
    if (std::all_of(ends.begin(), ends.end(),
                    [encrypted](const RevisionEnd& end) { return end.bEncrypted == encrypted; }))
        return;
    std::erase_if(m_found.objects, [&](const ObjectRecord& record) {
        // Objects decoded from object streams lie beyond the file's bytes.
        if (record.nStart >= m_nSourceLength)
            return false;
        auto end = std::upper_bound(ends.begin(), ends.end(), record.nStart,
                                    [](uint64_t start, const RevisionEnd& e) { return start < e.nOffset; });
        return end != ends.end() && end->bEncrypted != encrypted;
    });
    if (encrypted)
        return;
    m_found.bEncrypt = false;
    m_found.nEncryptObject = 0;
    m_found.inlineEncrypt.clear();
    m_found.security.reset();
    for (TrailerRecord& trailer : m_found.trailers)
        trailer.nEncrypt = 0;
}
