// JSON strings of names in any bytes: what must be escaped, and which bytes are valid UTF-8.
#include <string>

#include <gtest/gtest.h>

#include "cli/JsonText.h"

TEST(JsonText, EscapesAndUtf8)
{
    struct Row {
        std::string bytes;
        const char* json;
    };
    const Row rows[] = {
        {"plain.pdf", "\"plain.pdf\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {std::string("\n\r\t\b\f\x01\x1f\x7f", 8), "\"\\n\\r\\t\\b\\f\\u0001\\u001f\\u007f\""},
        {std::string("nul\0.pdf", 8), "\"nul\\u0000.pdf\""},
        // Valid sequences of two, three and four bytes pass as they are.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84\""},
        // Latin-1, a lone continuation byte, overlong forms, a surrogate, beyond U+10FFFF and a
        // sequence cut by the end: each byte on its own.
        {"caf\xe9", "\"caf\\udce9\""},
        {"\x80", "\"\\udc80\""},
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},
        {"\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\""},
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"\xe2\x82", "\"\\udce2\\udc82\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(JsonString(row.bytes), row.json) << row.json;
}

// Names on a text line: nothing that ends the line or that a terminal obeys passes as it is.
TEST(JsonText, TextNames)
{
    struct Row {
        std::string bytes;
        const char* text;
    };
    const Row rows[] = {
        {"plain \"name\".pdf", "plain \"name\".pdf"},
        {"two\nlines.pdf", "two\\nlines.pdf"},
        {"back\\slash\r\t.pdf", "back\\\\slash\\r\\t.pdf"},
        {"esc\x1b[7mreverse\x7f.pdf", "esc\\x1b[7mreverse\\x7f.pdf"},
        {std::string("nul\0.pdf", 8), "nul\\x00.pdf"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
        // A C1 control (CSI), as UTF-8 and as a lone byte; a byte that is not UTF-8.
        {"\xc2\x9b"
         "7m",
         "\\xc2\\x9b7m"},
        {"\x9b"
         "7m",
         "\\x9b7m"},
        {"caf\xe9", "caf\\xe9"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TextName(row.bytes), row.text) << row.text;
}
