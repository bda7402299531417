/*
 * Runs digests, RC4 and AES-CBC through libcrypto's EVP interface, fetching the algorithms from a
 * private library context that is built on first use and then shared. Rc4 and AesCbc choose a
 * cipher name and hand over to RunCipher, which does the whole buffer in one call. Failures come
 * back as values: an empty vector from Digest, nullopt from the ciphers.
 */
#include "core/CryptoPrimitives.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// OpenSSL 3 keeps RC4 in its legacy provider. A library context of our own loads it beside the
// default one, leaving the process-wide context as it was.
class CipherLibrary {
public:
    CipherLibrary()
        : m_context(OSSL_LIB_CTX_new()), m_default(OSSL_PROVIDER_load(m_context, "default")),
          m_legacy(OSSL_PROVIDER_load(m_context, "legacy"))
    {
    }
    ~CipherLibrary()
    {
        // A provider that failed to load is null. Loaded ones go before the context they belong
        // to.
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        OSSL_LIB_CTX_free(m_context);
    }
    CipherLibrary(const CipherLibrary&) = delete;
    CipherLibrary& operator=(const CipherLibrary&) = delete;

    OSSL_LIB_CTX* Context() const { return m_context; }

private:
    // Declared first: members are initialised in this order, and both provider loads need the
    // context.
    OSSL_LIB_CTX* m_context;
    OSSL_PROVIDER* m_default;
    OSSL_PROVIDER* m_legacy;
};

OSSL_LIB_CTX* Library()
{
    static CipherLibrary library;
    return library.Context();
}

struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};

const char* DigestName(Crypto::DigestKind kind)
{
    switch (kind) {
    case Crypto::DigestKind::Md5:
        return "MD5";
    case Crypto::DigestKind::Sha256:
        return "SHA2-256";
    case Crypto::DigestKind::Sha384:
        return "SHA2-384";
    case Crypto::DigestKind::Sha512:
        break;
    }
    return "SHA2-512";
}

// One whole run of a cipher over the data; nothing when libcrypto refuses it.
std::optional<Crypto::Bytes> RunCipher(const char* name, bool bEncrypt, const Crypto::Bytes& key,
                                       const Crypto::Bytes* iv, const uint8_t* data, size_t n, bool bPadding)
{
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(Library(), name, nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    // EVP_CipherUpdate takes the length as an int, so longer data is refused before the cast.
    if (!cipher || !context || n > static_cast<size_t>(INT32_MAX) - 64)
        return std::nullopt;
    const int encrypt = bEncrypt ? 1 : 0;
    // The cipher is set without a key first, because the key length must be known before the key
    // is read: RC4 assumes 16 bytes and would read past the end of a 5-byte key.
    if (!EVP_CipherInit_ex2(context.get(), cipher.get(), nullptr, nullptr, encrypt, nullptr)
        || !EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size()))
        || !EVP_CipherInit_ex2(context.get(), nullptr, key.data(), iv ? iv->data() : nullptr, encrypt, nullptr)
        || !EVP_CIPHER_CTX_set_padding(context.get(), bPadding ? 1 : 0))
        return std::nullopt;
    Crypto::Bytes out(n + 2 * static_cast<size_t>(EVP_MAX_BLOCK_LENGTH));
    int written = 0;
    int last = 0;
    // With padding, encrypting 32 bytes gives written = 32 and last = 16, so 48 in all. Without
    // it, 20 bytes of AES data fail in the final call, as a part block is left over.
    if (!EVP_CipherUpdate(context.get(), out.data(), &written, data, static_cast<int>(n))
        || !EVP_CipherFinal_ex(context.get(), out.data() + written, &last))
        return std::nullopt;
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
    return out;
}

} // namespace

namespace Crypto {

Bytes Digest(DigestKind kind, const Bytes& data)
{
    std::unique_ptr<EVP_MD, CipherFree> md(EVP_MD_fetch(Library(), DigestName(kind), nullptr));
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    if (!md || !EVP_Digest(data.data(), data.size(), out.data(), &size, md.get(), nullptr))
        return {};
    // The buffer has room for the longest digest; MD5 leaves 16 bytes of it.
    out.resize(size);
    return out;
}

std::optional<Bytes> Rc4(const Bytes& key, const uint8_t* data, size_t n)
{
    return RunCipher("RC4", true, key, nullptr, data, n, false);
}

std::optional<Bytes> AesCbc(bool bEncrypt, const Bytes& key, const Bytes& iv, const uint8_t* data, size_t n,
                            bool bPadding)
{
    // RunCipher passes the IV as a bare pointer, from which AES reads 16 bytes, so its size is
    // checked here.
    if (iv.size() != 16 || (key.size() != 16 && key.size() != 32))
        return std::nullopt;
    return RunCipher(key.size() == 16 ? "AES-128-CBC" : "AES-256-CBC", bEncrypt, key, &iv, data, n, bPadding);
}

} // namespace Crypto
