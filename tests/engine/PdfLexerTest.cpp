// The one reader of PDF syntax: the tokens of a text, and the header numbers the scan reads
// back from an "obj" keyword.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PdfLexer.h"

namespace {

// Each token as "<kind>:<text>", or "value:<text>" for whole values.
std::vector<std::string> Tokens(std::string_view text, bool values = false)
{
    // Indexed by the token's numeric value, so the order here must match PdfToken's enumerators,
    // or tokens get the wrong label.
    static const char* kinds[] = {"end", "error", "<<", ">>", "[", "]", "name", "string", "word"};
    PdfLexer lexer(text);
    std::vector<std::string> tokens;
    for (;;) {
        size_t begin = 0;
        size_t end = 0;
        if (values) {
            // A false return ends the list and leaves no entry of its own, so a text that stops
            // yielding values early shows only as a shorter list.
            if (!lexer.Value(begin, end))
                return tokens;
            tokens.push_back("value:" + std::string(text.substr(begin, end - begin)));
            continue;
        }
        PdfToken token = lexer.Next(begin);
        if (token == PdfToken::End)
            return tokens;
        // After Next, the lexer stands just past the token, so begin and Pos() bound its raw
        // source text, escapes undecoded.
        tokens.push_back(std::string(kinds[static_cast<int>(token)]) + ":"
                         + std::string(text.substr(begin, lexer.Pos() - begin)));
    }
}

std::optional<ObjectHeaderTokens> HeaderBeforeObj(std::string_view text)
{
    const size_t at = text.rfind("obj");
    // Offsets outside the text read as 0, so a look at the byte after a closing "obj" stays in
    // bounds. That byte counts: "4 0 object" must give no header.
    return ObjectHeaderBefore(
        [text](uint64_t o) { return o < text.size() ? static_cast<uint8_t>(text[o]) : uint8_t{0}; }, at, 0);
}

} // namespace

TEST(PdfLexer, TokensOfEachKind)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(Tokens("<</A#20B -1.5 /C(x(y)\\)z)<4 1>[true R]>>%c\r\nendobj"),
              (List{"<<:<<", "name:/A#20B", "word:-1.5", "name:/C", "string:(x(y)\\)z)", "string:<4 1>", "[:[",
                    "word:true", "word:R", "]:]", ">>:>>", "word:endobj"}));
    // PDF's six white-space characters, and nothing else, separate tokens.
    EXPECT_EQ(Tokens(std::string("a\0b\tc\nd\fe\rf g\vh", 16)),
              (List{"word:a", "word:b", "word:c", "word:d", "word:e", "word:f", "word:g\vh"}));
    // The first parenthesis never closes, so one error token takes the rest of the text.
    EXPECT_EQ(Tokens("(open ( { >"), (List{"error:(open ( { >"}));
    // A stray delimiter is an error of one character, and reading goes on after it.
    EXPECT_EQ(Tokens(") }"), (List{"error:)", "error:}"}));
    // References are one value however their tokens are spaced; composites are whole.
    EXPECT_EQ(Tokens("12\n0\rR [1 0 R <</K [2 0 R]>>] 3 0 /N", true),
              (List{"value:12\n0\rR", "value:[1 0 R <</K [2 0 R]>>]", "value:3", "value:0", "value:/N"}));
    // #zz has no hexadecimal digits and #4 only one, so both stay as written.
    EXPECT_EQ(DecodedPdfName("A#20B#2f#zz#4"), "A B/#zz#4");
}

TEST(PdfLexer, HeaderNumbersBeforeObj)
{
    struct Case {
        const char* text;
        int64_t number; // -1: no header
        uint64_t generation;
        uint64_t numberStart;
    };
    // numberStart is a byte offset: in the second text, x and the line break fill 0 and 1, so 12
    // starts at 2.
    const Case cases[] = {
        {"5 0 obj", 5, 0, 0},
        {"x\n12\n0\nobj<<", 12, 0, 2},
        {"endobj 7 1\r\nobj ", 7, 1, 7},
        {"3 0 % the page\n%second line\nobj\n", 3, 0, 0},
        {"x 0 obj", -1, 0, 0},
        {"4 x obj", -1, 0, 0},
        {"40obj", -1, 0, 0},
        {"a4 0 obj", -1, 0, 0},
        {"4 0 object", -1, 0, 0},
        {"obj", -1, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<ObjectHeaderTokens> header = HeaderBeforeObj(c.text);
        if (c.number < 0) {
            EXPECT_FALSE(header) << c.text;
            continue;
        }
        // Ends the test on a missing header, since the checks below dereference it.
        ASSERT_TRUE(header) << c.text;
        EXPECT_EQ(header->nNumber, c.number) << c.text;
        EXPECT_EQ(header->nGeneration, c.generation) << c.text;
        EXPECT_EQ(header->nNumberStart, c.numberStart) << c.text;
    }
}
