#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "FuzzTargets.h"
#include "RecordParserProbe.h"
#include "repair/PDF_Repair.h"

std::string FuzzRecordPage(const uint8_t* data, size_t size)
{
    return RecordParserProbe::Run(RecordParserProbe::Parser::Page, data, size);
}

std::string FuzzRecordCatalog(const uint8_t* data, size_t size)
{
    return RecordParserProbe::Run(RecordParserProbe::Parser::Catalog, data, size);
}

std::string FuzzParseTrailer(const uint8_t* data, size_t size)
{
    return RecordParserProbe::Run(RecordParserProbe::Parser::Trailer, data, size);
}

std::string FuzzParseKids(const uint8_t* data, size_t size)
{
    return RecordParserProbe::Run(RecordParserProbe::Parser::Kids, data, size);
}

// ParseDecimal reads like strtol in base 10 on 32 bits: the C library, given the same bytes up
// to the first zero byte and clamped to 32 bits, must agree.
std::string FuzzParseDecimal(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string upToZero = text.substr(0, text.find('\0'));
    errno = 0;
    long long wide = std::strtoll(upToZero.c_str(), nullptr, 10);
    long long expected = wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : wide;
    int32_t got = PDF_Repair::ParseDecimal(data, size);
    if (got != expected)
        return "ParseDecimal gave " + std::to_string(got) + ", strtoll " + std::to_string(expected);
    return "";
}
