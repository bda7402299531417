// How far converted Flate data comes back: zlib data of content-stream text of several sizes,
// every LF turned into CR LF, then RestoreFlate. For each size: streams restored, streams whose
// original data held CR LF pairs of its own (the choices the search must make) and how many of
// those were restored, and the time per stream. Figures printed, never asserted.
// Usage: dovrel-bench-lineend [STREAMS PER SIZE (default 20)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/LineEndRestore.h"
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
    return 0;
}
