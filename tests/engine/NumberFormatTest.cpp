#include <cstring>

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

TEST(XrefLine, TenDigitsThenGenerationAndType)
{
    EXPECT_EQ(PDF_Repair::XrefLine(15, 'n'), "0000000015 00000 n \n");
    EXPECT_EQ(PDF_Repair::XrefLine(0, 'n'), "0000000000 00000 n \n");
    EXPECT_EQ(PDF_Repair::XrefLine(9999999999ULL, 'n'), "9999999999 00000 n \n");
    // Past ten digits the line would break the table: a free entry keeps it well formed.
    EXPECT_EQ(PDF_Repair::XrefLine(10000000000ULL, 'n'), "0000000000 65535 f \n");
}
