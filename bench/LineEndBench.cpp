// How far converted Flate data comes back: zlib data of content-stream text of several sizes,
// every LF turned into CR LF, then RestoreFlate. For each size: streams restored, streams whose
// original data held CR LF pairs of its own (the choices the search must make) and how many of
// those were restored, and the time per stream. Then the same for that data encrypted with
// AES-256 under a random key and initialisation vector (RestoreAes), with a line end before
// "endstream" or, for every second stream, none: there, streams whose ciphertext held CR LF
// pairs of its own or ended in an LF, and beside them what /Length alone proves
// (RestoreByLength, all that encrypted data had before). Figures printed, never asserted.
// Usage: dovrel-bench-lineend [STREAMS PER SIZE (default 20)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/CryptoPrimitives.h"
#include "core/LineEndRestore.h"
#include "testsupport/PdfWriter.h"

namespace {

// Lines of page text of about `size` bytes once compressed: varied numbers and words, as
// real content streams hold them.
std::string ContentText(size_t compressedSize, std::mt19937& random)
{
    static const char* const kWords[] = {"BT", "ET", "Tf", "Td", "Tj", "TJ", "q", "Q", "cm", "re", "f", "S", "l", "m"};
    std::string text;
    // Text like this compresses about four to one.
    while (text.size() < 4 * compressedSize) {
        text += std::to_string(random() % 1000) + "." + std::to_string(random() % 100) + " ";
        text += kWords[random() % (sizeof kWords / sizeof *kWords)];
        text += random() % 5 == 0 ? "\n" : " ";
    }
    return text;
}

Crypto::Bytes RandomBytes(size_t n, std::mt19937& random)
{
    Crypto::Bytes bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The AES table: data deflated, encrypted, converted (a line end before "endstream" or none),
// restored.
void AesTable(int streams, std::mt19937& random)
{
    std::printf("\nAES-256\n%-10s %9s %22s %18s %12s %16s\n", "size", "restored", "own CRLF or final LF",
                "of those restored", "ms/stream", "by length alone");
    for (size_t size : {size_t{4} << 10, size_t{16} << 10, size_t{64} << 10, size_t{256} << 10}) {
        int restored = 0;
        int hard = 0;
        int hardRestored = 0;
        int byLength = 0;
        double milliseconds = 0;
        for (int i = 0; i < streams; ++i) {
            const Crypto::Bytes key = RandomBytes(32, random);
            const Crypto::Bytes iv = RandomBytes(16, random);
            const std::string clear = Deflate(ContentText(size, random), Z_DEFAULT_COMPRESSION);
            std::optional<Crypto::Bytes> cipher =
                Crypto::AesCbc(true, key, iv, reinterpret_cast<const uint8_t*>(clear.data()), clear.size(), true);
            std::string data(iv.begin(), iv.end());
            data.append(cipher->begin(), cipher->end());
            const bool lineEnd = i % 2 == 0;
            const std::string converted = ConvertedLineEnds(lineEnd ? data + "\n" : data);
            const bool ownPairs = CountCrLf(reinterpret_cast<const uint8_t*>(data.data()), data.size()) > 0;
            const bool finalLf = !lineEnd && data.back() == '\n';
            AesDecrypt decrypt = [&key](const uint8_t* bytes, size_t n) -> std::optional<std::vector<uint8_t>> {
                if (n < 32 || n % 16 != 0)
                    return std::nullopt;
                return Crypto::AesCbc(false, key, Crypto::Bytes(bytes, bytes + 16), bytes + 16, n - 16, true);
            };
            RestoreWork work;
            auto start = std::chrono::steady_clock::now();
            std::optional<std::vector<uint8_t>> result = RestoreAes(reinterpret_cast<const uint8_t*>(converted.data()),
                                                                    converted.size(), data.size(), true, decrypt, work);
            milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const bool exact = result && std::string(result->begin(), result->end()) == data;
            restored += exact;
            hard += ownPairs || finalLf;
            hardRestored += (ownPairs || finalLf) && exact;
            std::optional<std::vector<uint8_t>> lengthAlone =
                RestoreByLength(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), data.size());
            byLength += lengthAlone && std::string(lengthAlone->begin(), lengthAlone->end()) == data;
        }
        std::printf("%-10zu %4d/%-4d %22d %18d %12.1f %11d/%-4d\n", size, restored, streams, hard, hardRestored,
                    milliseconds / streams, byLength, streams);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int streams = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::mt19937 random(1);
    std::printf("%-10s %9s %14s %18s %12s\n", "size", "restored", "with own CRLF", "of those restored", "ms/stream");
    for (size_t size : {size_t{4} << 10, size_t{16} << 10, size_t{64} << 10, size_t{256} << 10, size_t{1} << 20}) {
        int restored = 0;
        int withPairs = 0;
        int withPairsRestored = 0;
        double milliseconds = 0;
        for (int i = 0; i < streams; ++i) {
            const std::string data = Deflate(ContentText(size, random), Z_DEFAULT_COMPRESSION);
            const std::string converted = ConvertedLineEnds(data + "\n");
            const size_t ownPairs = CountCrLf(reinterpret_cast<const uint8_t*>(data.data()), data.size());
            RestoreWork work;
            auto start = std::chrono::steady_clock::now();
            std::optional<std::vector<uint8_t>> result =
                RestoreFlate(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), data.size(), work);
            milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const bool exact = result && std::string(result->begin(), result->end()) == data;
            restored += exact;
            withPairs += ownPairs > 0;
            withPairsRestored += ownPairs > 0 && exact;
        }
        std::printf("%-10zu %4d/%-4d %14d %18d %12.1f\n", size, restored, streams, withPairs, withPairsRestored,
                    milliseconds / streams);
    }
    AesTable(streams, random);
    return 0;
}
