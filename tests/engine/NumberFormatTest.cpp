#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/PdfSyntax.h"
#include "repair/PDF_Repair.h"

namespace {

int32_t Parse(const char* text)
{
    return PDF_Repair::ParseDecimal(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

} // namespace

TEST(FormatDecimal, DigitsWithoutSignOrLeadingZeros)
{
    EXPECT_EQ(FormatDecimal(0), "0");
    EXPECT_EQ(FormatDecimal(7), "7");
    EXPECT_EQ(FormatDecimal(1000), "1000");
    EXPECT_EQ(FormatDecimal(UINT64_MAX), "18446744073709551615");
    // A negative object number widened with its sign.
    EXPECT_EQ(FormatDecimal(static_cast<uint64_t>(int64_t{-2})), "18446744073709551614");
}

TEST(ParseDecimal, ReadsLikeStringToLong)
{
    EXPECT_EQ(Parse("12"), 12);
    EXPECT_EQ(Parse("12 0 R"), 12);
    EXPECT_EQ(Parse(" \t\r\n\v\f42"), 42);
    EXPECT_EQ(Parse("+7"), 7);
    EXPECT_EQ(Parse("-15x"), -15);
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(Parse("endobj 13"), 0);
    EXPECT_EQ(Parse("- 5"), 0);
    EXPECT_EQ(Parse("2147483647"), 2147483647);
    EXPECT_EQ(Parse("2147483648"), 2147483647);
    EXPECT_EQ(Parse("99999999999999999999999"), 2147483647);
    EXPECT_EQ(Parse("-2147483648"), INT32_MIN);
    EXPECT_EQ(Parse("-99999999999"), INT32_MIN);
}

TEST(ParseDecimal, StopsAtZeroByteAndAtLength)
{
    const uint8_t withZero[] = {'1', '2', 0, '3'};
    EXPECT_EQ(PDF_Repair::ParseDecimal(withZero, 4), 12);
    EXPECT_EQ(PDF_Repair::ParseDecimal(reinterpret_cast<const uint8_t*>("12345"), 3), 123);
}

// The one decimal reader under each caller's limits: a ceiling that tells an overflow, a digit
// limit, and where the digits end.
TEST(ReadDecimal, StopsAtTheLimitsAndTellsWhereTheDigitsEnd)
{
    const struct {
        const char* text;
        size_t from;
        DecimalLimits limits;
        uint64_t value;
        uint64_t end;
    } cases[] = {
        {"123 0 R", 0, {}, 123, 3},
        {"x", 0, {}, 0, 0},
        {"", 0, {}, 0, 0},
        {"/N 42>>", 3, {}, 42, 5},
        {"18446744073709551615", 0, {}, UINT64_MAX, 20},
        {"99999999999999999999999", 0, {}, UINT64_MAX, 23},
        {"2147483648", 0, {.ceiling = 2147483648}, 2147483648, 10},
        {"99999999999", 0, {.ceiling = 2147483648}, 2147483648, 11},
        {"9223372036854775808", 0, {.ceiling = uint64_t{INT64_MAX} + 2}, uint64_t{INT64_MAX} + 1, 19},
        {"0000000000000000001", 0, {.maxDigits = 18}, 0, 18},
        {"12345", 0, {.maxDigits = 3}, 123, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalRun run = ReadDecimal(c.text, c.from, c.limits);
        EXPECT_EQ(run.value, c.value);
        EXPECT_EQ(run.end, c.end);
    }
}

// An object's body begins past its header keyword, found wholly within the bytes looked at,
// and the white space (and, when asked, the comments) after it.
TEST(ObjectBodyStart, PastTheHeaderAndWhatFollowsIt)
{
    const struct {
        std::string_view text;
        std::string_view keyword;
        size_t within;
        bool bComments;
        std::optional<size_t> body;
    } cases[] = {
        {"12 0 obj\r\n<<>>", " 0 obj", 100, false, 10}, {"3 1 obj % note\n<<>>", "obj", 100, true, 15},
        {"3 1 obj % note\n<<>>", "obj", 100, false, 8}, {"1 0 obj<<>>", "obj", 7, false, 7},
        {"1 0 obj<<>>", "obj", 6, false, std::nullopt}, {"1 0 ob", " 0 obj", 100, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(ObjectBodyStart(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), c.keyword, c.within,
                                  c.bComments),
                  c.body);
    }
}

TEST(XrefLine, TenDigitsThenGenerationAndType)
{
    EXPECT_EQ(PDF_Repair::XrefLine(15, 'n'), "0000000015 00000 n \n");
    EXPECT_EQ(PDF_Repair::XrefLine(0, 'n'), "0000000000 00000 n \n");
    EXPECT_EQ(PDF_Repair::XrefLine(9999999999ULL, 'n'), "9999999999 00000 n \n");
    // Past ten digits the line would break the table: a free entry keeps it well formed.
    EXPECT_EQ(PDF_Repair::XrefLine(10000000000ULL, 'n'), "0000000000 65535 f \n");
}
