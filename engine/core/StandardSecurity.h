#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PdfDictionary;

// The standard security handler of an encrypted PDF file, opened with the empty user password
// (files protected by permissions only) or with a password the user gave: RC4 of 40 to 128 bits and AES-128 (revisions
// 2 to 4), AES-256 (revisions 5 and 6). Each object's strings and streams are encrypted with a key of its own, made
// from the file key and the object's number and generation.
class StandardSecurity {
public:
    enum class Opening {
        Opened,
        NeedsPassword, // the password (empty when none was given) does not open the file
        Unsupported,   // another handler, an unknown method, or values missing
    };

    // Whether revisions 2 to 4 of this /Encrypt dictionary encrypt streams: a crypt filter of
    // version 4 may leave them in clear.
    static bool EncryptsStreams(const PdfDictionary& encrypt);

    // Reads the /Encrypt dictionary and the first string of the trailer's /ID (empty when the
    // file has none) and derives the file key from `password`, tried as the user password and,
    // when not empty, as the owner password. Every copy of the password made here is wiped.
    Opening Open(const PdfDictionary& encrypt, const std::string& firstId, std::string_view password = {});

    // A stream's data in clear; nothing when it cannot be decrypted (AES data that is not
    // whole blocks, or whose padding is wrong).
    std::optional<std::vector<uint8_t>> DecryptStream(int32_t number, uint16_t generation, const uint8_t* data,
                                                      size_t n) const;
    // AES stream data in clear only when it is whole blocks after its initialisation vector
    // and its padding is sound: the evidence that these are the bytes that were encrypted.
    // Nothing for data under another method.
    std::optional<std::vector<uint8_t>> DecryptWholeAes(int32_t number, uint16_t generation, const uint8_t* data,
                                                        size_t n) const;
    // A string's bytes encrypted for the object number/generation. AES takes an initialisation
    // vector made from the key and the string's ordinal in its object, so that the same input
    // always gives the same output.
    std::string EncryptString(int32_t number, uint16_t generation, const std::string& bytes, size_t ordinal) const;
    // The text of an object with every string in it encrypted for that object.
    std::string EncryptStrings(int32_t number, uint16_t generation, std::string_view object) const;
    // The text of a value taken out of object `from` to stand in object `to`: each string
    // decrypted with the key of the one and encrypted with that of the other, so that it reads
    // the same. Unchanged where the keys are the same; a string that does not decrypt stays as it is.
    std::string MoveStrings(int32_t from, int32_t to, std::string_view text) const;
    // Whether streams need DecryptStream at all (a crypt filter may leave them in clear).
    bool StreamsEncrypted() const { return m_stream != Method::Identity; }
    bool StreamsAes() const { return m_stream == Method::Aes; }

private:
    enum class Method { Identity, Rc4, Aes };

    Opening OpenRevision2To4(const PdfDictionary& encrypt, int revision, const std::string& firstId,
                             std::string_view password);
    Opening OpenRevision5Or6(const PdfDictionary& encrypt, int revision, std::string_view password);
    std::optional<std::string> DecryptString(int32_t number, uint16_t generation, const std::string& bytes) const;
    std::optional<std::vector<uint8_t>> DecryptAesBlocks(int32_t number, uint16_t generation, const uint8_t* data,
                                                         size_t n) const;
    std::vector<uint8_t> ObjectKey(int32_t number, uint16_t generation, Method method) const;

    std::vector<uint8_t> m_fileKey;
    bool m_bAes256 = false;
    Method m_stream = Method::Identity;
    Method m_string = Method::Identity;
};
