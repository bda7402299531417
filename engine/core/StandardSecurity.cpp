/*
 * Opens a PDF encrypted by the Standard security handler with a password, then decrypts and
 * encrypts the streams and strings of its objects. Open reads the encryption dictionary, picks one
 * of two routes by revision, and on success leaves behind the file key and a method each for
 * streams and strings. Every later call uses that state, so Open must have returned Opened first.
 * ObjectKey turns the file key into the key of one object, and the decrypting and encrypting
 * methods pass it to RC4 or AES-CBC. Strings can also be rewritten inside an object's text, to
 * encrypt them or to carry them over to another object number.
 */
#include "core/StandardSecurity.h"

#include <algorithm>

#include "core/CryptoPrimitives.h"
#include "core/PdfDictionary.h"
#include "core/PdfStrings.h"
#include "core/PdfSyntax.h"

using namespace Crypto;

namespace {

// What a password is padded with to 32 bytes before it is hashed (revisions 2 to 4).
const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

void Append(Bytes& to, const uint8_t* data, size_t n)
{
    to.insert(to.end(), data, data + n);
}

void Append(Bytes& to, const Bytes& data)
{
    to.insert(to.end(), data.begin(), data.end());
}

// Bytes that held a password: overwritten before their memory is given back, so that no copy
// of it outlives the opening.
struct Secret {
    // Reserve the full size before appending a password: a vector that grows frees its old buffer
    // without wiping it, and the destructor sees just the last one.
    Bytes bytes;
    ~Secret()
    {
        // Writes through a volatile pointer must be carried out; plain writes to memory about to
        // be freed could be optimised away.
        volatile uint8_t* p = bytes.data();
        for (size_t i = 0; i < bytes.size(); ++i)
            p[i] = 0;
    }
};

// The first 32 bytes of the password, then the padding's first bytes up to 32.
Bytes Padded(std::string_view password)
{
    // A password of 5 bytes gets the first 27 bytes of the padding, an empty one all 32, and one
    // of 40 bytes is cut to 32 and gets none.
    Bytes padded = ToBytes(password.substr(0, std::min<size_t>(password.size(), 32)));
    padded.insert(padded.end(), std::begin(kPadding), std::begin(kPadding) + (32 - padded.size()));
    return padded;
}

// Writes the low `bytes` bytes of value, lowest first, and drops the rest: 0x0102 in 3 bytes gives
// 02 01 00. A negative number cast to unsigned keeps its two's complement form, so -4 in 4 bytes
// gives FC FF FF FF.
void AppendLittleEndian(Bytes& to, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Gives nothing both when the key is absent and when its value does not read as a string, so
// callers need a single test for either case.
std::optional<Bytes> StringValue(const PdfDictionary& dictionary, std::string_view key)
{
    std::optional<std::string_view> raw = dictionary.Raw(key);
    size_t pos = 0;
    std::optional<std::string> bytes = raw ? ReadPdfString(*raw, pos) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    return ToBytes(*bytes);
}

// Reads the sign apart from the digits, so that the whole int64_t range fits. No digits, anything
// after them, or a magnitude too large for the sign gives nothing.
std::optional<int64_t> SignedInteger(const PdfDictionary& dictionary, std::string_view key)
{
    std::optional<std::string_view> raw = dictionary.Raw(key);
    if (!raw)
        return std::nullopt;
    std::string_view text = *raw;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // One past the largest magnitude each sign allows tells an overflow.
    const uint64_t most = negative ? uint64_t{INT64_MAX} + 1 : uint64_t{INT64_MAX};
    const DecimalRun run = ReadDecimal(text, 0, {.ceiling = most + 1});
    if (run.end == 0 || run.end != text.size() || run.value > most)
        return std::nullopt;
    // Negated while still unsigned: the magnitude 2^63 of the lowest value has no positive
    // int64_t, and negating it as a signed number would overflow.
    return negative ? static_cast<int64_t>(0 - run.value) : static_cast<int64_t>(run.value);
}

// The hash of revision 6 (revision 5 uses the first SHA-256 alone): rounds of AES-128 and a
// SHA-2 digest chosen by the data, 64 of them at least.
Bytes Revision6Hash(const Bytes& password, const uint8_t* salt, const Bytes& userData)
{
    Secret input;
    // Room for the password, the 8 bytes of salt and the user data, so that no append moves the
    // password to another buffer.
    input.bytes.reserve(password.size() + 8 + userData.size());
    Append(input.bytes, password);
    Append(input.bytes, salt, 8);
    Append(input.bytes, userData);
    Bytes key = Digest(DigestKind::Sha256, input.bytes);
    Bytes encrypted;
    // The test on the count comes first because `encrypted` is empty before the first round. From
    // round 64 on, the last encrypted byte decides: 32 or less stops at once, 40 stops when round
    // reaches 72, and 255, the largest, stops after 287 rounds.
    for (int round = 0; round < 64 || encrypted.back() > round - 32; ++round) {
        Secret block;
        block.bytes.reserve(password.size() + 64 + userData.size());
        Append(block.bytes, password);
        Append(block.bytes, key);
        Append(block.bytes, userData);
        Secret repeated;
        repeated.bytes.reserve(block.bytes.size() * 64);
        // Sixty-four copies make the length a multiple of 16 whatever the password's length, so
        // the AES call needs no padding.
        for (int i = 0; i < 64; ++i)
            Append(repeated.bytes, block.bytes);
        // The first 16 bytes of the digest become the AES key and the next 16 the initialisation
        // vector, so a shorter digest cannot go on. The empty result then fails the length check
        // of the caller's validation.
        if (key.size() < 32)
            return {};
        std::optional<Bytes> out =
            AesCbc(true, Bytes(key.begin(), key.begin() + 16), Bytes(key.begin() + 16, key.begin() + 32),
                   repeated.bytes.data(), repeated.bytes.size(), false);
        if (!out || out->size() < 16)
            return {};
        encrypted = std::move(*out);
        // The first 16 bytes stand for one large number taken modulo 3. As 256 leaves 1 when
        // divided by 3, the sum of the bytes has the same remainder: 01 02 is 258 as a number and
        // 3 as a sum, and both leave 0.
        unsigned sum = 0;
        for (size_t i = 0; i < 16; ++i)
            sum += encrypted[i];
        static const DigestKind kKinds[] = {DigestKind::Sha256, DigestKind::Sha384, DigestKind::Sha512};
        key = Digest(kKinds[sum % 3], encrypted);
    }
    // The last round may have ended with a digest of 48 or 64 bytes; the result is its first 32.
    key.resize(std::min<size_t>(key.size(), 32));
    return key;
}

// Takes AES padding off clear text: false, and nothing taken, when its last bytes are no padding.
bool StripPadding(Bytes& clear)
{
    // Needs at least one byte, since back() of an empty vector is undefined; both callers test for
    // that first. Clear text ending in 03 03 03 loses three bytes, and a lone block of sixteen
    // 0x10 bytes becomes empty.
    const uint8_t pad = clear.back();
    if (pad < 1 || pad > 16 || pad > clear.size()
        || !std::all_of(clear.end() - pad, clear.end(), [pad](uint8_t b) { return b == pad; }))
        return false;
    clear.resize(clear.size() - pad);
    return true;
}

} // namespace

// Chooses the route by /R alone; /V is looked at later, within revisions 2 to 4. Unsupported means
// that no password would help, NeedsPassword that another one may.
StandardSecurity::Opening StandardSecurity::Open(const PdfDictionary& encrypt, const std::string& firstId,
                                                 std::string_view password)
{
    // Both routes set the key just before they return Opened, so after any other result it stays
    // empty and no key of an earlier opening is left.
    m_fileKey.clear();
    if (encrypt.Name("Filter") != "Standard")
        return Opening::Unsupported;
    // Capped before the cast, because a huge value could otherwise wrap to a valid revision:
    // 4294967298 would become 2 in a 32-bit int.
    const int revision = static_cast<int>(std::min<uint64_t>(encrypt.Integer("R").value_or(0), 100));
    if (revision >= 2 && revision <= 4)
        return OpenRevision2To4(encrypt, revision, firstId, password);
    if (revision == 5 || revision == 6)
        return OpenRevision5Or6(encrypt, revision, password);
    return Opening::Unsupported;
}

namespace {

// Keeps the two AES key sizes apart, which Method does not: each revision group accepts just one
// of them, after which both become Method::Aes.
enum class FilterMethod { Identity, Rc4, Aes128, Aes256, Unknown };

// The method of the crypt filter that /StmF or /StrF names (version 4 and later); without the
// key, Identity.
FilterMethod CryptFilterMethod(const PdfDictionary& encrypt, std::string_view key)
{
    std::string name = encrypt.Name(key).value_or("Identity");
    if (name == "Identity")
        return FilterMethod::Identity;
    std::optional<PdfDictionary> filters = encrypt.Dictionary("CF");
    std::optional<PdfDictionary> filter = filters ? filters->Dictionary(name) : std::nullopt;
    // A named filter that /CF does not hold is Unknown, which makes the opening fail, while one
    // that is there without a /CFM counts as None and so leaves the data as it is.
    std::string method = filter ? filter->Name("CFM").value_or("None") : "Unknown";
    if (method == "None")
        return FilterMethod::Identity;
    if (method == "V2")
        return FilterMethod::Rc4;
    if (method == "AESV2")
        return FilterMethod::Aes128;
    if (method == "AESV3")
        return FilterMethod::Aes256;
    return FilterMethod::Unknown;
}

} // namespace

bool StandardSecurity::EncryptsStreams(const PdfDictionary& encrypt)
{
    // Needs the dictionary alone, not an opened file. In version 4 a missing /StmF counts as
    // Identity, so the answer is then false.
    return encrypt.Integer("V").value_or(0) != 4 || CryptFilterMethod(encrypt, "StmF") != FilterMethod::Identity;
}

StandardSecurity::Opening StandardSecurity::OpenRevision2To4(const PdfDictionary& encrypt, int revision,
                                                             const std::string& firstId, std::string_view password)
{
    const uint64_t version = encrypt.Integer("V").value_or(0);
    std::optional<Bytes> owner = StringValue(encrypt, "O");
    std::optional<Bytes> user = StringValue(encrypt, "U");
    std::optional<int64_t> permissions = SignedInteger(encrypt, "P");
    // The /ID goes into the key: without it no key can be found.
    if (!owner || !user || !permissions || owner->size() < 32 || user->size() < 32 || firstId.empty())
        return Opening::Unsupported;

    // Version 1 has 40 bits whatever /Length says; without a /Length, version 4 takes 128 and the
    // others 40.
    uint64_t lengthBits = version == 1 ? 40 : encrypt.Integer("Length").value_or(version == 4 ? 128 : 40);
    if (version == 4) {
        FilterMethod streams = CryptFilterMethod(encrypt, "StmF");
        FilterMethod strings = CryptFilterMethod(encrypt, "StrF");
        auto methodOf = [](FilterMethod method) -> std::optional<Method> {
            switch (method) {
            case FilterMethod::Identity:
                return Method::Identity;
            case FilterMethod::Rc4:
                return Method::Rc4;
            case FilterMethod::Aes128:
                return Method::Aes;
            case FilterMethod::Aes256:
            case FilterMethod::Unknown:
                break;
            }
            return std::nullopt;
        };
        std::optional<Method> stream = methodOf(streams);
        std::optional<Method> string = methodOf(strings);
        if (!stream || !string)
            return Opening::Unsupported;
        m_stream = *stream;
        m_string = *string;
        // AES-128 takes a 16-byte key, so /Length is overruled as soon as either streams or
        // strings use it.
        if (m_stream == Method::Aes || m_string == Method::Aes)
            lengthBits = 128;
    } else if (version >= 1 && version <= 3) {
        m_stream = Method::Rc4;
        m_string = Method::Rc4;
    } else {
        return Opening::Unsupported;
    }
    if (lengthBits < 40 || lengthBits > 128 || lengthBits % 8 != 0)
        return Opening::Unsupported;
    // Revision 2 uses 5 bytes whatever the length; otherwise 128 bits give 16. The check above
    // keeps this at 16 or less, the size of an MD5 digest, so the resizes below cut and never add
    // zeros.
    const size_t keyLength = revision == 2 ? 5 : static_cast<size_t>(lengthBits / 8);

    // The key a padded password gives: MD5 of it and the rest, hashed again at revision 3 on.
    auto keyOf = [&](const Bytes& padded, bool bUser) {
        Secret input;
        input.bytes.reserve(padded.size() + 32 + 4 + firstId.size() + 4);
        Append(input.bytes, padded);
        // The user key also depends on /O, /P and the /ID. Without them the result is the key that
        // /O was encrypted with, which depends on the owner password alone.
        if (bUser) {
            Append(input.bytes, owner->data(), 32);
            AppendLittleEndian(input.bytes, static_cast<uint64_t>(*permissions), 4);
            Append(input.bytes, ToBytes(firstId));
            if (revision >= 4 && encrypt.Raw("EncryptMetadata") == "false")
                AppendLittleEndian(input.bytes, 0xFFFFFFFF, 4);
        }
        Bytes key = Digest(DigestKind::Md5, input.bytes);
        key.resize(keyLength);
        if (revision >= 3) {
            for (int i = 0; i < 50; ++i) {
                // Each of the 50 rounds hashes the shortened key, not the whole digest, so the
                // resize belongs inside the loop.
                key = Digest(DigestKind::Md5, key);
                key.resize(keyLength);
            }
        }
        return key;
    };
    // RC4 with the key, or at revision 3 on twenty times with the key changed by each round's
    // number, in either order.
    auto rc4Rounds = [&](const Bytes& key, Bytes data, bool bForward) -> std::optional<Bytes> {
        // Forward, the rounds change the key with 0 up to 19; backward, with 19 down to 0. RC4
        // with the same key undoes itself, so the backward order takes off what the forward order
        // put on. Revision 2 has the single step 0, which leaves the key as it is.
        const int steps = revision == 2 ? 1 : 20;
        for (int step = 0; step < steps; ++step) {
            Bytes roundKey = key;
            for (uint8_t& b : roundKey)
                b ^= static_cast<uint8_t>(bForward ? step : steps - 1 - step);
            std::optional<Bytes> out = Rc4(roundKey, data.data(), data.size());
            if (!out)
                return std::nullopt;
            // On the way back from /O the data turns into the user password, so each replaced
            // buffer is wiped. It must be moved out before `data` gets the new bytes.
            const Secret previous{std::move(data)};
            data = std::move(*out);
        }
        return data;
    };
    // The key opens the file when it encrypts the padding (and the /ID) to the /U value.
    auto opens = [&](const Bytes& key) -> std::optional<bool> {
        Bytes seed(std::begin(kPadding), std::end(kPadding));
        if (revision >= 3) {
            Append(seed, ToBytes(firstId));
            seed = Digest(DigestKind::Md5, seed);
        }
        std::optional<Bytes> expected = rc4Rounds(key, seed, true);
        if (!expected)
            return std::nullopt;
        // Revision 2 compares the 32 encrypted padding bytes. Later revisions encrypt a 16-byte
        // digest, so just the first 16 bytes of /U are compared and the rest is ignored.
        const size_t compared = revision == 2 ? 32 : 16;
        return expected->size() >= compared
               && std::equal(expected->begin(), expected->begin() + static_cast<std::ptrdiff_t>(compared),
                             user->begin());
    };

    // The password is tried as the user password first, and as the owner password only if that
    // fails.
    const Secret padded{Padded(password)};
    Bytes key = keyOf(padded.bytes, true);
    std::optional<bool> opened = opens(key);
    if (opened && !*opened && !password.empty()) {
        // An owner password: /O is the padded user password encrypted with its key.
        std::optional<Bytes> userPassword =
            rc4Rounds(keyOf(padded.bytes, false), Bytes(owner->begin(), owner->begin() + 32), false);
        if (userPassword) {
            const Secret found{std::move(*userPassword)};
            // What comes out of /O is already padded to 32 bytes, so it goes straight into the
            // user key. A wrong owner password yields garbage here, and the second check against
            // /U turns it down.
            key = keyOf(found.bytes, true);
            opened = opens(key);
        }
    }
    // Nothing here means that RC4 itself refused the key or data, which another password would not
    // change.
    if (!opened)
        return Opening::Unsupported;
    if (!*opened)
        return Opening::NeedsPassword;
    m_fileKey = std::move(key);
    return Opening::Opened;
}

StandardSecurity::Opening StandardSecurity::OpenRevision5Or6(const PdfDictionary& encrypt, int revision,
                                                             std::string_view password)
{
    std::optional<Bytes> user = StringValue(encrypt, "U");
    std::optional<Bytes> userKey = StringValue(encrypt, "UE");
    // The 48 bytes of /U are 32 of hash, 8 of validation salt and 8 of key salt. A missing or
    // short /O or /OE is no failure; it just rules out the owner password.
    if (!user || !userKey || user->size() < 48 || userKey->size() < 32)
        return Opening::Unsupported;
    std::optional<Bytes> owner = StringValue(encrypt, "O");
    std::optional<Bytes> ownerKey = StringValue(encrypt, "OE");
    for (auto [key, method] : {std::pair{"StmF", &m_stream}, std::pair{"StrF", &m_string}}) {
        FilterMethod found = CryptFilterMethod(encrypt, key);
        if (found != FilterMethod::Identity && found != FilterMethod::Aes256)
            return Opening::Unsupported;
        *method = found == FilterMethod::Aes256 ? Method::Aes : Method::Identity;
    }
    // Makes ObjectKey hand out the file key unchanged for every object.
    m_bAes256 = true;

    // /U holds the hash of the password with a validation salt, then that salt and a key salt;
    // /O the same for the owner password, hashed with the 48 bytes of /U. The password is
    // UTF-8 cut to 127 bytes.
    const Secret secret{ToBytes(password.substr(0, std::min<size_t>(password.size(), 127)))};
    auto hash = [&](const uint8_t* salt, const Bytes& userData) {
        if (revision == 6)
            return Revision6Hash(secret.bytes, salt, userData);
        Secret input;
        input.bytes.reserve(secret.bytes.size() + 8 + userData.size());
        Append(input.bytes, secret.bytes);
        Append(input.bytes, salt, 8);
        Append(input.bytes, userData);
        return Digest(DigestKind::Sha256, input.bytes);
    };
    // An empty result means the password does not match these values and the next pair may be
    // tried; any Opening is final.
    auto keyFrom = [&](const Bytes& values, const Bytes& wrappedKey, const Bytes& userData) -> std::optional<Opening> {
        Bytes validation = hash(values.data() + 32, userData);
        if (validation.size() != 32 || !std::equal(validation.begin(), validation.end(), values.begin()))
            return std::nullopt;
        // The second salt, at bytes 40 to 47, gives a different hash from the same password. That
        // hash is the AES-256 key which unwraps the file key, with a zero initialisation vector
        // and no padding, so 32 bytes come out of 32.
        Bytes intermediate = hash(values.data() + 40, userData);
        std::optional<Bytes> key = AesCbc(false, intermediate, Bytes(16, 0), wrappedKey.data(), 32, false);
        if (!key || key->size() != 32)
            return Opening::Unsupported;
        m_fileKey = std::move(*key);
        return Opening::Opened;
    };
    if (std::optional<Opening> opening = keyFrom(*user, *userKey, Bytes{}))
        return *opening;
    if (!password.empty() && owner && ownerKey && owner->size() >= 48 && ownerKey->size() >= 32) {
        // Cut to exactly 48 bytes, because a /U string with extra bytes at its end would change
        // the hash.
        if (std::optional<Opening> opening = keyFrom(*owner, *ownerKey, Bytes(user->begin(), user->begin() + 48)))
            return *opening;
    }
    return Opening::NeedsPassword;
}

// Mixes the object's number and generation into the file key, so equal data in two objects
// encrypts differently, except under AES-256.
Bytes StandardSecurity::ObjectKey(int32_t number, uint16_t generation, Method method) const
{
    if (m_bAes256)
        return m_fileKey;
    Bytes input = m_fileKey;
    // Just the low three bytes of the number and two of the generation count: object 258 adds 02
    // 01 00.
    AppendLittleEndian(input, static_cast<uint32_t>(number), 3);
    AppendLittleEndian(input, generation, 2);
    if (method == Method::Aes)
        Append(input, ToBytes("sAlT"));
    Bytes key = Digest(DigestKind::Md5, input);
    // Five bytes longer than the file key, up to the 16 that MD5 gives: a 5-byte key makes 10
    // bytes, a 16-byte key stays at 16.
    key.resize(std::min<size_t>(m_fileKey.size() + 5, 16));
    return key;
}

std::optional<Bytes> StandardSecurity::DecryptStream(int32_t number, uint16_t generation, const uint8_t* data,
                                                     size_t n) const
{
    switch (m_stream) {
    case Method::Identity:
        return Bytes(data, data + n);
    case Method::Rc4:
        return Rc4(ObjectKey(number, generation, m_stream), data, n);
    case Method::Aes:
        break;
    }
    // The initialisation vector, then whole blocks. Bytes after the last whole block (a line
    // end before "endstream") are no data; a cut stream gives what its whole blocks hold.
    if (n < 32)
        return std::nullopt;
    // For 50 bytes this passes 48: the vector and two blocks, with the last 2 bytes left out.
    std::optional<Bytes> clear = DecryptAesBlocks(number, generation, data, (n - 16) / 16 * 16 + 16);
    if (!clear || clear->empty())
        return std::nullopt;
    // The result is ignored on purpose: a cut stream has lost its padding, and its clear text is
    // then kept whole.
    StripPadding(*clear);
    return clear;
}

// The strict counterpart of DecryptStream: it gives nothing unless the stream uses AES, its length
// is whole blocks and its padding is right.
std::optional<Bytes> StandardSecurity::DecryptWholeAes(int32_t number, uint16_t generation, const uint8_t* data,
                                                       size_t n) const
{
    if (m_stream != Method::Aes || n < 32 || n % 16 != 0)
        return std::nullopt;
    std::optional<Bytes> clear = DecryptAesBlocks(number, generation, data, n);
    if (!clear || clear->empty() || !StripPadding(*clear))
        return std::nullopt;
    return clear;
}

// The whole blocks of `data` after its initialisation vector, in clear, padding and all.
std::optional<Bytes> StandardSecurity::DecryptAesBlocks(int32_t number, uint16_t generation, const uint8_t* data,
                                                        size_t n) const
{
    // Relies on its callers for n: at least 32 and a multiple of 16. A smaller n would read past
    // the data or wrap in the subtraction.
    return AesCbc(false, ObjectKey(number, generation, m_stream), Bytes(data, data + 16), data + 16, n - 16, false);
}

std::string StandardSecurity::EncryptString(int32_t number, uint16_t generation, const std::string& bytes,
                                            size_t ordinal) const
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    Bytes key = ObjectKey(number, generation, m_string);
    std::optional<Bytes> out;
    switch (m_string) {
    case Method::Identity:
        return bytes;
    case Method::Rc4:
        out = Rc4(key, data, bytes.size());
        break;
    case Method::Aes: {
        // The vector is derived, not random, so the same input gives the same output on each run.
        // The ordinal sets apart the strings of one object, which share a key.
        Bytes seed = key;
        AppendLittleEndian(seed, static_cast<uint32_t>(number), 4);
        AppendLittleEndian(seed, generation, 2);
        AppendLittleEndian(seed, ordinal, 8);
        Bytes iv = Digest(DigestKind::Md5, seed);
        out = AesCbc(true, key, iv, data, bytes.size(), true);
        // The vector goes in front, where DecryptString takes it from. A 5-byte string thus
        // becomes 32 bytes: 16 of vector and one padded block.
        if (out)
            out->insert(out->begin(), iv.begin(), iv.end());
        break;
    }
    }
    return out ? std::string(out->begin(), out->end()) : bytes;
}

std::string StandardSecurity::EncryptStrings(int32_t number, uint16_t generation, std::string_view object) const
{
    if (m_string == Method::Identity)
        return std::string(object);
    return RewritePdfStrings(object, [&](const std::string& bytes, size_t ordinal) {
        return EncryptString(number, generation, bytes, ordinal);
    });
}

// Undoes EncryptString. Under AES a string too short for the vector and one block, or not made of
// whole blocks, gives nothing.
std::optional<std::string> StandardSecurity::DecryptString(int32_t number, uint16_t generation,
                                                           const std::string& bytes) const
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    Bytes key = ObjectKey(number, generation, m_string);
    std::optional<Bytes> clear;
    switch (m_string) {
    case Method::Identity:
        return bytes;
    case Method::Rc4:
        clear = Rc4(key, data, bytes.size());
        break;
    case Method::Aes:
        // The initialisation vector, then the padded blocks.
        if (bytes.size() < 32 || bytes.size() % 16 != 0)
            return std::nullopt;
        clear = AesCbc(false, key, Bytes(data, data + 16), data + 16, bytes.size() - 16, true);
        break;
    }
    if (!clear)
        return std::nullopt;
    return std::string(clear->begin(), clear->end());
}

// Encrypts the strings of an object's text anew for another object number, with generation 0 on
// both sides. Text is returned as it is when the key would not change: no encryption, one file key
// for all objects, or the same number.
std::string StandardSecurity::MoveStrings(int32_t from, int32_t to, std::string_view text) const
{
    if (m_string == Method::Identity || m_bAes256 || from == to)
        return std::string(text);
    return RewritePdfStrings(text, [&](const std::string& bytes, size_t ordinal) {
        std::optional<std::string> clear = DecryptString(from, 0, bytes);
        // A string that cannot be decrypted keeps its bytes, so one bad string does not spoil the
        // rest of the object.
        return clear ? EncryptString(to, 0, *clear, ordinal) : bytes;
    });
}
