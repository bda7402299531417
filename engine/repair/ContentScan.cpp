/*
 * Reads bytes as page content in one pass, token by token, and gathers what they tell: whether
 * they are content at all, which resource names their operators use, how far they draw, and
 * whether text objects or saved states cross the stream's edges. Operands wait in shared fields
 * until an operator takes them, and each accepted operator clears them. The first token that does
 * not read as content ends the scan; what was found up to there is still returned. Small helpers
 * beside the scan name, merge and rule out by dictionary keys.
 */
#include "repair/ContentScan.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"

namespace {

// The operators of page content, but d0 and d1 (glyph procedures) and the inline image's own.
constexpr std::string_view kOperators[] = {
    "b",  "B",  "b*", "B*", "BDC", "BMC", "BT", "BX", "c",  "cm",  "CS",  "cs", "d",  "Do", "DP", "EMC", "ET", "EX",
    "f",  "F",  "f*", "G",  "g",   "gs",  "h",  "i",  "j",  "J",   "K",   "k",  "l",  "m",  "M",  "MP",  "n",  "q",
    "Q",  "re", "RG", "rg", "ri",  "s",   "S",  "SC", "sc", "SCN", "scn", "sh", "T*", "Tc", "Td", "TD",  "Tf", "Tj",
    "TJ", "TL", "Tm", "Tr", "Ts",  "Tw",  "Tz", "v",  "w",  "W",   "W*",  "y",  "'",  "\"", "d0", "d1",  "BI",
};

// Operators that draw: text shown, a path painted, a shading, an XObject, an inline image.
constexpr std::string_view kPainting[] = {"b", "B",  "b*", "B*", "f",  "F", "f*", "s",
                                          "S", "sh", "Do", "Tj", "TJ", "'", "\""};
// Operators that only make sense inside a text object.
constexpr std::string_view kInsideText[] = {"ET", "Td", "TD", "Tm", "T*", "Tj", "TJ", "'", "\""};
// Only the presence of a key counts, not its value. Form XObjects carry /Subtype too, so a caller
// that wants forms must accept them before asking.
constexpr std::string_view kOtherStreamKeys[] = {
    "Type",      "Subtype", "Length1",      "Length2",     "Length3",     "Width", "Height", "BitsPerComponent",
    "ImageMask", "BBox",    "FunctionType", "ShadingType", "PatternType", "N"};
// Colour spaces that cs and CS can name without an entry in the resource dictionary, so they are
// not noted as resources.
constexpr std::string_view kDeviceSpaces[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern"};

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

template <size_t N> bool OneOf(std::string_view word, const std::string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// An affine matrix [a b c d e f], applied to row vectors.
struct Matrix {
    double m[6] = {1, 0, 0, 1, 0, 0};
    // This matrix followed by `then`.
    Matrix Then(const Matrix& then) const
    {
        // Order matters: Translation(10, 0) followed by a scale of 2 gives e = 10 * 2 = 20, while
        // the scale followed by the translation gives e = 10.
        const double* a = m;
        const double* b = then.m;
        return Matrix{{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                       a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]}};
    }
    static Matrix Translation(double x, double y) { return Matrix{{1, 0, 0, 1, x, y}}; }
};

// One object serves one Read: the position, the operand fields and the findings are not reset.
class ContentReader {
public:
    ContentReader(const uint8_t* data, size_t n) : m_data(data), m_n(n) {}

    ContentFindings Read()
    {
        bool decided = false;
        bool whole = true;
        while (whole && m_p < m_n) {
            // Once the scan gets this far with an operator seen, the data counts as content, and a
            // later bad token only ends the scan. The check stands between tokens, so a token that
            // starts before the mark and fails still counts against the data.
            if (!decided && m_p >= kDecideBytes) {
                decided = true;
                m_found.bContent = m_nOperators > 0;
            }
            whole = Token();
        }
        // Data that ends before the decision must read whole and hold at least one operator; empty
        // data is therefore not content.
        if (!decided)
            m_found.bContent = whole && m_nOperators > 0;
        m_found.bEndsInsideText = m_bInText;
        return m_found;
    }

private:
    // A lexer standing at the scan's position.
    PdfLexer LexerHere() const
    {
        PdfLexer lexer(m_data, m_n);
        lexer.Seek(m_p);
        return lexer;
    }

    // One token and what it does; false where the data stops reading as content.
    bool Token()
    {
        const uint8_t c = m_data[m_p];
        if (IsPdfWhiteSpace(c) || c == '%') {
            PdfLexer lexer = LexerHere();
            lexer.SkipBlanks();
            m_p = lexer.Pos();
            return true;
        }
        switch (c) {
        case '(':
            return LiteralString();
        case '<':
            if (m_p + 1 < m_n && m_data[m_p + 1] == '<')
                return Dictionary();
            return HexString();
        case '[':
            // An array is not gathered as one operand: its elements pass through Token like
            // others, and its numbers land in m_numbers. Only the depth is kept, so that Operator
            // can refuse a word inside an array.
            ++m_nArrayDepth;
            ++m_p;
            return true;
        case ']':
            ++m_p;
            // Compared before the decrement: a "]" with no open array ends the scan.
            return m_nArrayDepth-- > 0;
        case '/':
            return Name();
        default:
            break;
        }
        if (!IsPdfRegular(c))
            return false;
        const size_t start = m_p;
        while (m_p < m_n && IsPdfRegular(m_data[m_p]))
            ++m_p;
        const std::string_view word(reinterpret_cast<const char*>(m_data + start), m_p - start);
        if (c == '+' || c == '-' || c == '.' || IsDigit(c))
            return Number(word);
        if (OneOf(word, {"true", "false", "null"}))
            return true;
        return Operator(word);
    }

    bool Number(std::string_view word)
    {
        // strtod needs a terminated string, which the data is not. The whole word must be used up:
        // "12abc" stops after "12" and fails.
        std::string text(word);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size())
            return false;
        m_numbers.push_back(value);
        return true;
    }

    bool Name()
    {
        const size_t start = ++m_p;
        while (m_p < m_n && IsPdfRegular(m_data[m_p]))
            ++m_p;
        // The bytes are kept as written, with no # escapes decoded. A later name replaces an
        // earlier one, so an operator sees the last before it.
        m_lastName.assign(reinterpret_cast<const char*>(m_data + start), m_p - start);
        return true;
    }

    bool LiteralString()
    {
        PdfLexer lexer = LexerHere();
        size_t begin = 0;
        const bool read = lexer.Next(begin) == PdfToken::String;
        m_p = lexer.Pos();
        return read;
    }

    bool HexString()
    {
        for (++m_p; m_p < m_n; ++m_p) {
            const uint8_t c = m_data[m_p];
            if (c == '>') {
                ++m_p;
                return true;
            }
            if (HexDigitValue(c) < 0 && !IsPdfWhiteSpace(c))
                return false;
        }
        return false;
    }

    // A marked-content property list, taken whole as one operand.
    bool Dictionary()
    {
        PdfDictionary dictionary;
        size_t end = 0;
        if (!dictionary.Parse(m_data + m_p, m_n - m_p, end))
            return false;
        // `end` counts from the dictionary's first byte, not from the start of the data. Names and
        // numbers inside it never reach m_lastName or m_numbers.
        m_p += end;
        return true;
    }

    // The inline image's data, up to the EI that ends it (between white space, or at the end).
    bool SkipInlineImage()
    {
        // Starts one past m_p so that the byte before "EI" can be checked. With m_p on the blank
        // of " ab EI Q", the match is at offset 4 and reading goes on at offset 6.
        for (size_t i = m_p + 1; i + 1 < m_n; ++i) {
            if (IsPdfWhiteSpace(m_data[i - 1]) && m_data[i] == 'E' && m_data[i + 1] == 'I'
                && (i + 2 == m_n || IsPdfWhiteSpace(m_data[i + 2]))) {
                m_p = i + 2;
                return true;
            }
        }
        return false;
    }

    void Note(ResourceKind kind)
    {
        // Each name is kept once, in the order first met; an operator that came without a name
        // adds nothing.
        std::vector<std::string>& names = m_found.names[static_cast<size_t>(kind)];
        if (!m_lastName.empty() && std::find(names.begin(), names.end(), m_lastName) == names.end())
            names.push_back(m_lastName);
    }

    void Place(double x, double y)
    {
        // The point goes through the current matrix: with [2 0 0 2 10 10], (5, 5) lands on (20,
        // 20). The first point sets the maxima outright, so a drawing wholly at negative
        // coordinates is not beaten by a starting zero.
        const double* c = m_ctm.m;
        const double px = c[0] * x + c[2] * y + c[4];
        const double py = c[1] * x + c[3] * y + c[5];
        m_found.maxX = m_found.bExtent ? std::max(m_found.maxX, px) : px;
        m_found.maxY = m_found.bExtent ? std::max(m_found.maxY, py) : py;
        m_found.bExtent = true;
    }

    bool Operands(size_t count) const { return m_numbers.size() >= count; }
    // Counts back from the last number: in "100 700 200 50 re", Operand(4) is 100 and Operand(1)
    // is 50. Check Operands first, since the index would wrap below zero.
    double Operand(size_t fromEnd) const { return m_numbers[m_numbers.size() - fromEnd]; }
    Matrix MatrixOperand() const
    {
        return Matrix{{Operand(6), Operand(5), Operand(4), Operand(3), Operand(2), Operand(1)}};
    }

    void NextLine(double x, double y)
    {
        // The offset applies in the line's own space, so it comes first: after "12 0 0 12 72 700
        // Tm", "0 -1 Td" moves the line to (72, 688).
        m_lineMatrix = Matrix::Translation(x, y).Then(m_lineMatrix);
        m_textMatrix = m_lineMatrix;
    }

    bool Operator(std::string_view word)
    {
        if (m_nArrayDepth > 0 || !OneOf(word, kOperators))
            return false;
        if (m_nOperators++ == 0 && (word == "d0" || word == "d1"))
            m_found.bGlyphProcedure = true;
        if (OneOf(word, kPainting))
            m_found.bPaints = true;
        // A text operator ahead of any BT or ET means that the text object was opened before this
        // data.
        if (!m_bTextSeen && OneOf(word, kInsideText))
            m_found.bOpensInsideText = true;
        if (word == "BI") {
            // The image's dictionary entries are operands up to ID.
            static const std::string_view kId = "ID";
            const std::string_view rest(reinterpret_cast<const char*>(m_data + m_p), m_n - m_p);
            const size_t id = rest.find(kId);
            if (id == std::string_view::npos)
                return false;
            m_p += id + kId.size();
            m_found.bPaints = true;
            if (!SkipInlineImage())
                return false;
        } else if (word == "q") {
            m_saved.push_back(m_ctm);
        } else if (word == "Q") {
            // The matching q lies outside this data, so the current matrix stays as it is.
            if (m_saved.empty()) {
                m_found.bRestoresUnsaved = true;
            } else {
                m_ctm = m_saved.back();
                m_saved.pop_back();
            }
        } else if (word == "cm" && Operands(6)) {
            // The new matrix goes before the current one: after a scale of 2, a cm that moves by
            // 10 moves by 20.
            m_ctm = MatrixOperand().Then(m_ctm);
        } else if (word == "BT") {
            m_bInText = m_bTextSeen = true;
            m_textMatrix = m_lineMatrix = Matrix{};
        } else if (word == "ET") {
            m_bInText = false;
            m_bTextSeen = true;
        } else if ((word == "Td" || word == "TD") && Operands(2)) {
            // "0 -14 TD" sets the leading to 14, so a following T* moves down by another 14.
            if (word == "TD")
                m_leading = -Operand(1);
            NextLine(Operand(2), Operand(1));
        } else if (word == "TL" && Operands(1)) {
            m_leading = Operand(1);
        } else if (word == "Tm" && Operands(6)) {
            m_textMatrix = m_lineMatrix = MatrixOperand();
        } else if (word == "T*" || word == "'" || word == "\"") {
            // ' and " move to the next line before they show text, so this must come before the
            // text position is placed below.
            NextLine(0, -m_leading);
        } else if (word == "Tf") {
            Note(ResourceKind::Font);
        } else if (word == "Do") {
            Note(ResourceKind::XObject);
        } else if (word == "gs") {
            Note(ResourceKind::ExtGState);
        } else if ((word == "cs" || word == "CS") && !OneOf(m_lastName, kDeviceSpaces)) {
            Note(ResourceKind::ColorSpace);
        } else if ((word == "scn" || word == "SCN") && !m_lastName.empty()) {
            // A name here is a pattern's; with numbers alone, as in "0.5 scn", there is nothing to
            // note.
            Note(ResourceKind::Pattern);
        } else if (word == "sh") {
            Note(ResourceKind::Shading);
        } else if (word == "re" && Operands(4)) {
            Place(Operand(4), Operand(3));
            // Both corners are placed because a negative width or height makes the starting corner
            // the farther one.
            Place(Operand(4) + Operand(2), Operand(3) + Operand(1));
        } else if ((word == "m" || word == "l") && Operands(2)) {
            Place(Operand(2), Operand(1));
        } else if ((word == "c" || word == "v" || word == "y") && Operands(4)) {
            // The last two operands are the curve's end point; control points do not count towards
            // the extent.
            Place(Operand(2), Operand(1));
        }
        // Only the point where the text starts is placed; its width is not measured.
        if (OneOf(word, {"Tj", "TJ", "'", "\""}))
            Place(m_textMatrix.m[4], m_textMatrix.m[5]);
        // Without this, the name of an earlier Tf would make a later "0.5 scn" look like a
        // pattern.
        m_numbers.clear();
        m_lastName.clear();
        return true;
    }

    const uint8_t* m_data;
    size_t m_n;
    size_t m_p = 0;
    size_t m_nOperators = 0;
    int m_nArrayDepth = 0;
    std::vector<double> m_numbers;
    std::string m_lastName;
    Matrix m_ctm;
    std::vector<Matrix> m_saved;
    // Shown text does not advance it, so it stays equal to m_lineMatrix.
    Matrix m_textMatrix;
    Matrix m_lineMatrix;
    double m_leading = 0;
    bool m_bInText = false;
    // Unlike m_bInText, stays true once a BT or an ET was met.
    bool m_bTextSeen = false;
    ContentFindings m_found;
};

} // namespace

const char* ResourceKey(ResourceKind kind)
{
    // The order must follow the values of ResourceKind, which index this table.
    static const char* const kKeys[kResourceKinds] = {"Font",       "XObject", "ExtGState",
                                                      "ColorSpace", "Pattern", "Shading"};
    return kKeys[static_cast<size_t>(kind)];
}

void MergeNames(ResourceNames& names, const ResourceNames& more)
{
    for (size_t kind = 0; kind < kResourceKinds; ++kind) {
        for (const std::string& name : more[kind]) {
            // Names already held keep their place; new ones go at the end, so merging the same
            // names again changes nothing.
            if (std::find(names[kind].begin(), names[kind].end(), name) == names[kind].end())
                names[kind].push_back(name);
        }
    }
}

bool NamesOtherThanContent(const PdfDictionary& dictionary)
{
    return std::any_of(std::begin(kOtherStreamKeys), std::end(kOtherStreamKeys),
                       [&](std::string_view key) { return dictionary.Raw(key).has_value(); });
}

ContentFindings ScanContent(const uint8_t* data, size_t n)
{
    return ContentReader(data, n).Read();
}
