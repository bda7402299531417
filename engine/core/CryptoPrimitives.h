#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The few cryptographic functions that encrypted PDF files need, all from libcrypto.
namespace Crypto {

using Bytes = std::vector<uint8_t>;

enum class DigestKind { Md5, Sha256, Sha384, Sha512 };
Bytes Digest(DigestKind kind, const Bytes& data);

// RC4 is its own inverse. Nothing when libcrypto offers no RC4.
std::optional<Bytes> Rc4(const Bytes& key, const uint8_t* data, size_t n);

// AES in CBC mode with a 16- or 32-byte key. With padding the data is padded (encrypt) or
// unpadded (decrypt) as PKCS #7 says; without it the data must be whole blocks. Nothing when
// the data or its padding is wrong.
std::optional<Bytes> AesCbc(bool bEncrypt, const Bytes& key, const Bytes& iv, const uint8_t* data, size_t n,
                            bool bPadding);

} // namespace Crypto
