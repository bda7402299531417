#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ScanFindings;

// Opens bytes as the source of a keyword scan without running it, and calls one record parser
// wherever the scan would: at each keyword in file order, from offset 8 on.
class RecordParserProbe {
public:
    enum class Parser { Page, Catalog, Trailer, Kids };

    // "" when the parser's records are consistent with its calls, else what is wrong.
    static std::string Run(Parser parser, const uint8_t* data, size_t size);

private:
    static std::string Check(Parser parser, const ScanFindings& found, const uint8_t* data, size_t size, size_t calls);
};
