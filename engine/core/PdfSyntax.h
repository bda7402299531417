#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The small pieces of PDF syntax that readers and writers share: digits and decimal numbers,
// an object's header, the line end before "endstream" and that keyword itself.

constexpr bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// How far ReadDecimal goes: the value stops growing at `ceiling` (a caller that must tell an
// overflow passes its largest value plus one), and at most maxDigits digits are read.
struct DecimalLimits {
    uint64_t ceiling = UINT64_MAX;
    uint64_t maxDigits = UINT64_MAX;
};

// The digits ReadDecimal read: their value and where they ended; end == begin when none.
struct DecimalRun {
    uint64_t value = 0;
    uint64_t end = 0;
};

// Reads the unsigned decimal digits at [pos, end) that byteAt(i) gives, up to the first other
// byte or the limits. Signs, white space and what may follow are left to the caller.
template <typename ByteAt> DecimalRun ReadDecimal(ByteAt byteAt, uint64_t pos, uint64_t end, DecimalLimits limits = {})
{
    DecimalRun run{0, pos};
    for (; run.end < end && run.end - pos < limits.maxDigits; ++run.end) {
        const uint8_t c = byteAt(run.end);
        if (!IsDigit(c))
            break;
        const auto digit = static_cast<uint64_t>(c - '0');
        run.value = run.value > (limits.ceiling - digit) / 10 ? limits.ceiling : run.value * 10 + digit;
    }
    return run;
}

inline DecimalRun ReadDecimal(std::string_view text, size_t pos, DecimalLimits limits = {})
{
    return ReadDecimal([text](uint64_t i) { return static_cast<uint8_t>(text[i]); }, pos, text.size(), limits);
}

// The decimal digits of value: no sign, no leading zeros, "0" for zero.
std::string FormatDecimal(uint64_t value);

// Where data ends before the line end (LF, CR LF or CR) that ends at `end`; never before begin.
template <typename ByteAt> uint64_t EndBeforeLineEnd(ByteAt byteAt, uint64_t begin, uint64_t end)
{
    if (end > begin && byteAt(end - 1) == '\n')
        --end;
    if (end > begin && byteAt(end - 1) == '\r')
        --end;
    return end;
}

// The header of an object of generation 0, from the space after its number on.
constexpr std::string_view kObjHeader = " 0 obj";

// Past the PDF white space from bytes[p] on, within n.
size_t PastWhiteSpace(const uint8_t* bytes, size_t n, size_t p);

// Past the line end at bytes[p] (CR LF, LF or a lone CR) when there is one, within n.
size_t PastLineEnd(const uint8_t* bytes, size_t n, size_t p);

// Where an object's body begins in bytes[0, n): past the first `keyword` (" 0 obj", or "obj"
// for any generation) wholly within the first `within` bytes, and the white space after it
// (comments too, with bSkipComments). Nothing when the keyword is not there.
std::optional<size_t> ObjectBodyStart(const uint8_t* bytes, size_t n, std::string_view keyword, size_t within,
                                      bool bSkipComments);

constexpr std::string_view kEndstreamKeyword = "endstream";

// Where "endstream" first occurs in bytes[0, n), or n.
size_t FindEndstreamKeyword(const uint8_t* bytes, size_t n);
