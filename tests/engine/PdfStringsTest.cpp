// Strings read from an object's text and written back as hexadecimal strings, as the objects
// of an encrypted file's object streams are before their strings are encrypted.
#include <gtest/gtest.h>

#include "core/PdfStrings.h"

namespace {

// Each string's bytes with an "!" after them, so that the decoded bytes show in the output.
std::string Marked(std::string_view text)
{
    return RewritePdfStrings(
        text, [](const std::string& bytes, size_t ordinal) { return bytes + static_cast<char>('0' + ordinal); });
}

} // namespace

TEST(PdfStrings, EachStringIsDecodedAndWrittenAsHex)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Escapes, nested parentheses, octal codes of one to three digits.
        {"(a\\(b\\)c)", "<6128622963"
                        "30>"},
        {"(x(y)z)", "<78287929"
                    "7a30>"},
        {"(\\n\\r\\t\\b\\f\\\\\\q)", "<0a0d09080c5c71"
                                     "30>"},
        {"(\\101\\7\\0053)", "<41070533"
                             "30>"},
        // A continued line adds nothing; an unescaped CR LF or CR reads as LF.
        {"(ab\\\r\ncd\\\nef)", "<616263646566"
                               "30>"},
        {"(a\r\nb\rc)", "<610a620a63"
                        "30>"},
        // Hexadecimal strings: white space passed over, an odd last digit stands for its high half.
        {"<41 4 2 4>", "<414240"
                       "30>"},
        {"<>", "<30>"},
        // Dictionaries, names and comments are not strings; the ordinal counts the strings.
        {"<</A (x) /B [<79> (z)]>>", "<</A <7830> /B [<7931> <7a32>]>>"},
        {"<</T (a) % (not a string)\n/U (b)>>", "<</T <6130> % (not a string)\n/U <6231>>>"},
        // A string that does not close is copied as it is, with the rest.
        {"[(a) (b", "[<6130> (b"},
        {"[(a) <62", "[<6130> <62"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Marked(c.text), c.expected) << c.text;
}

TEST(PdfStrings, ReadStringStopsRightAfterIt)
{
    const std::string text = "[<0a0B>(c)]";
    size_t pos = 1;
    EXPECT_EQ(ReadPdfString(text, pos), std::string("\x0a\x0b"));
    EXPECT_EQ(pos, 7u);
    EXPECT_EQ(ReadPdfString(text, pos), "c");
    EXPECT_EQ(pos, 10u);
    EXPECT_EQ(ReadPdfString(text, pos), std::nullopt);
    size_t dictionary = 0;
    EXPECT_EQ(ReadPdfString("<<>>", dictionary), std::nullopt);
}
