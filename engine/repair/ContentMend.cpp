#include "repair/ContentMend.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"
#include "repair/ContentScan.h"

namespace {

// What each operator takes, in order: n a number, N a name, s a string, a an array, p a
// property list (a dictionary or a name); * stands for numbers with at most one name after them
// (colour operands).
struct OperatorForm {
    std::string_view name;
    std::string_view operands;
};
constexpr OperatorForm kOperators[] = {
    {"q", ""},        {"Q", ""},     {"BT", ""},    {"ET", ""},    {"h", ""},        {"n", ""},       {"f", ""},
    {"F", ""},        {"f*", ""},    {"B", ""},     {"B*", ""},    {"b", ""},        {"b*", ""},      {"s", ""},
    {"S", ""},        {"W", ""},     {"W*", ""},    {"T*", ""},    {"EMC", ""},      {"BX", ""},      {"EX", ""},
    {"w", "n"},       {"J", "n"},    {"j", "n"},    {"M", "n"},    {"Tc", "n"},      {"Tw", "n"},     {"Tz", "n"},
    {"TL", "n"},      {"Ts", "n"},   {"Tr", "n"},   {"g", "n"},    {"G", "n"},       {"i", "n"},      {"m", "nn"},
    {"l", "nn"},      {"Td", "nn"},  {"TD", "nn"},  {"d0", "nn"},  {"rg", "nnn"},    {"RG", "nnn"},   {"re", "nnnn"},
    {"v", "nnnn"},    {"y", "nnnn"}, {"k", "nnnn"}, {"K", "nnnn"}, {"cm", "nnnnnn"}, {"c", "nnnnnn"}, {"Tm", "nnnnnn"},
    {"d1", "nnnnnn"}, {"gs", "N"},   {"Do", "N"},   {"cs", "N"},   {"CS", "N"},      {"ri", "N"},     {"sh", "N"},
    {"BMC", "N"},     {"MP", "N"},   {"Tf", "Nn"},  {"Tj", "s"},   {"'", "s"},       {"\"", "nns"},   {"TJ", "a"},
    {"d", "an"},      {"BDC", "Np"}, {"DP", "Np"},  {"sc", "*"},   {"scn", "*"},     {"SC", "*"},     {"SCN", "*"},
};
// Operators that only make sense inside a text object.
constexpr std::string_view kTextOperators[] = {"Td", "TD", "Tm", "T*", "Tj", "TJ", "'", "\""};
// Reading goes back into a string that swallowed what followed it, re-reading bytes, up to
// this many times the data (and kRereadAllowance more): a hostile stream of strings opened one
// in another cannot make the rewrite slow.
constexpr size_t kRereadTimes = 4;
constexpr size_t kRereadAllowance = 4096;

enum class Kind { Number, Name, String, Array, Dictionary, Keyword };

struct Operand {
    Kind kind;
    size_t begin;
    size_t end;
    std::string mended; // written instead of the bytes [begin, end) when not empty
};

// How a hex string reads: sound, mended (a few bytes that are no hex digits dropped: damage
// within the string), or no string at all (a "<" that damage made, running on over what follows:
// it holds line ends, delimiters, or more wrong bytes than a few).
enum class Hex { Sound, Mended, NoString };

bool IsNumberWord(std::string_view word)
{
    size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < word.size(); ++i) {
        if (word[i] == '.' && !point)
            point = true;
        else if (IsDigit(static_cast<uint8_t>(word[i])))
            digit = true;
        else
            return false;
    }
    return digit;
}

bool Fits(char wanted, Kind kind)
{
    switch (wanted) {
    case 'n':
        return kind == Kind::Number;
    case 'N':
        return kind == Kind::Name;
    case 's':
        return kind == Kind::String;
    case 'a':
        return kind == Kind::Array;
    case 'p':
        return kind == Kind::Dictionary || kind == Kind::Name;
    default:
        return false;
    }
}

// How many of the last operands the operator takes, or nothing when they do not fit it.
std::optional<size_t> Taken(std::string_view form, const std::vector<Operand>& operands)
{
    if (form == "*") {
        const size_t numbers = operands.size() - (!operands.empty() && operands.back().kind == Kind::Name ? 1 : 0);
        const bool fit = std::all_of(operands.begin(), operands.begin() + static_cast<std::ptrdiff_t>(numbers),
                                     [](const Operand& o) { return o.kind == Kind::Number; });
        return fit && !operands.empty() ? std::optional<size_t>(operands.size()) : std::nullopt;
    }
    if (operands.size() < form.size())
        return std::nullopt;
    const size_t first = operands.size() - form.size();
    for (size_t i = 0; i < form.size(); ++i) {
        if (!Fits(form[i], operands[first + i].kind))
            return std::nullopt;
    }
    return form.size();
}

class ContentRewrite {
public:
    ContentRewrite(const uint8_t* data, size_t n)
        : m_data(data), m_n(n), m_lexer(data, n), m_nRereadLeft(ContentRereadAllowance(n))
    {
    }

    size_t Reread() const { return ContentRereadAllowance(m_n) - m_nRereadLeft; }

    std::optional<std::string> Run()
    {
        while (Step()) {
        }
        if (m_nBroken == 0 || m_bFirstBroken || m_nBroken > m_nSound)
            return std::nullopt;
        // Operands at the end are the first part of an instruction that the page's next
        // content stream ends: producers split a page's content anywhere. That stream closes
        // what this one opened.
        if (!m_operands.empty()) {
            WriteOperands();
            return std::move(m_out);
        }
        if (m_bInText && m_bOwnText)
            m_out += "ET\n";
        for (; m_nDepth > 0; --m_nDepth)
            m_out += "Q\n";
        return std::move(m_out);
    }

private:
    std::string_view Text(size_t begin, size_t end) const
    {
        return {reinterpret_cast<const char*>(m_data + begin), end - begin};
    }

    // One token and what it does to the instruction being read; false at the end of the data.
    bool Step()
    {
        size_t begin = 0;
        switch (m_lexer.Next(begin)) {
        case PdfToken::End:
            return false;
        case PdfToken::Word:
            Word(begin);
            break;
        case PdfToken::Name:
            m_operands.push_back({Kind::Name, begin, m_lexer.Pos(), {}});
            break;
        case PdfToken::String:
            String(begin);
            break;
        case PdfToken::ArrayOpen:
        case PdfToken::DictOpen:
            Composite(begin);
            break;
        case PdfToken::Error:
            // A literal string that never closes may have swallowed whole lines; after a "<"
            // that never closes, reading goes on right after it.
            if (m_data[begin] == '(')
                NoteSwallowingString(begin, m_lexer.Pos());
            Broken();
            if (m_data[begin] == '<')
                m_lexer.Seek(begin + 1);
            break;
        case PdfToken::DictClose:
        case PdfToken::ArrayClose:
            Broken();
            break;
        }
        return true;
    }

    void Word(size_t begin)
    {
        const std::string_view word = Text(begin, m_lexer.Pos());
        if (IsNumberWord(word)) {
            m_operands.push_back({Kind::Number, begin, m_lexer.Pos(), {}});
            return;
        }
        if (word == "true" || word == "false" || word == "null") {
            m_operands.push_back({Kind::Keyword, begin, m_lexer.Pos(), {}});
            return;
        }
        if (word == "BI") {
            InlineImage(begin);
            return;
        }
        const auto form = std::find_if(std::begin(kOperators), std::end(kOperators),
                                       [word](const OperatorForm& f) { return f.name == word; });
        if (word == "BX" || word == "EX")
            m_nCompatibility =
                word == "BX" ? m_nCompatibility + 1 : m_nCompatibility - std::min<size_t>(m_nCompatibility, 1);
        // Between BX and EX, operators a reader does not know are meant to be passed over.
        if (form == std::end(kOperators) && m_nCompatibility > 0) {
            Emit(word);
            return;
        }
        const std::optional<size_t> taken =
            form == std::end(kOperators) ? std::nullopt : Taken(form->operands, m_operands);
        if (!taken) {
            Broken();
            return;
        }
        // Operands beyond what the operator takes are the remains of a damaged instruction.
        if (*taken < m_operands.size())
            ++m_nBroken;
        m_operands.erase(m_operands.begin(), m_operands.end() - static_cast<std::ptrdiff_t>(*taken));
        Emit(word);
    }

    void String(size_t begin)
    {
        const size_t end = m_lexer.Pos();
        std::string mended;
        if (m_data[begin] == '<') {
            const Hex hex = ReadHex(begin, end, mended);
            if (hex == Hex::NoString) {
                // Reading goes on right after the "<".
                Broken();
                m_lexer.Seek(begin + 1);
                return;
            }
            m_nBroken += hex == Hex::Mended;
        } else {
            NoteSwallowingString(begin, end);
        }
        m_operands.push_back({Kind::String, begin, end, std::move(mended)});
    }

    Hex ReadHex(size_t begin, size_t end, std::string& mended) const
    {
        size_t wrong = 0;
        for (size_t i = begin + 1; i + 1 < end; ++i) {
            const uint8_t c = m_data[i];
            if (IsLineEnd(c) || IsPdfDelimiter(c))
                return Hex::NoString;
            wrong += HexDigitValue(c) < 0 && !IsPdfWhiteSpace(c);
        }
        if (wrong == 0)
            return Hex::Sound;
        if (wrong * 8 > end - begin)
            return Hex::NoString;
        mended.assign(1, '<');
        for (size_t i = begin + 1; i + 1 < end; ++i) {
            if (HexDigitValue(m_data[i]) >= 0)
                mended.push_back(static_cast<char>(m_data[i]));
        }
        mended.push_back('>');
        return Hex::Mended;
    }

    // An array or a dictionary, whole, as one operand. Inside one only numbers, names, strings,
    // the keywords and references stand: reading goes on at any other word, which the
    // composite ran into because its close was lost.
    void Composite(size_t begin)
    {
        size_t depth = 1;
        size_t at = 0;
        // The composite's bytes, with its damaged hex strings mended, once one is.
        std::string mended;
        size_t copied = begin;
        while (depth > 0) {
            const PdfToken token = m_lexer.Next(at);
            switch (token) {
            case PdfToken::ArrayOpen:
            case PdfToken::DictOpen:
                ++depth;
                break;
            case PdfToken::ArrayClose:
            case PdfToken::DictClose:
                --depth;
                break;
            case PdfToken::Word: {
                const std::string_view word = Text(at, m_lexer.Pos());
                if (!IsNumberWord(word) && word != "true" && word != "false" && word != "null" && word != "R") {
                    Broken();
                    m_lexer.Seek(at);
                    return;
                }
                break;
            }
            case PdfToken::String: {
                std::string hex;
                const Hex read = m_data[at] == '<' ? ReadHex(at, m_lexer.Pos(), hex) : Hex::Sound;
                if (read == Hex::NoString) {
                    Broken();
                    m_lexer.Seek(at + 1);
                    return;
                }
                if (read == Hex::Mended) {
                    ++m_nBroken;
                    mended.append(Text(copied, at)).append(hex);
                    copied = m_lexer.Pos();
                }
                if (m_data[at] == '(')
                    NoteSwallowingString(at, m_lexer.Pos());
                break;
            }
            case PdfToken::Name:
                break;
            case PdfToken::End:
            case PdfToken::Error:
                Broken();
                return;
            }
        }
        if (!mended.empty())
            mended.append(Text(copied, m_lexer.Pos()));
        m_operands.push_back(
            {m_data[begin] == '[' ? Kind::Array : Kind::Dictionary, begin, m_lexer.Pos(), std::move(mended)});
    }

    // The inline image from BI to the EI that ends its data, copied as it is.
    void InlineImage(size_t begin)
    {
        const std::string_view rest = Text(begin, m_n);
        const size_t id = rest.find("ID", 2);
        size_t end = std::string_view::npos;
        for (size_t i = id == std::string_view::npos ? rest.size() : id + 3; i + 1 < rest.size(); ++i) {
            if (IsPdfWhiteSpace(static_cast<uint8_t>(rest[i - 1])) && rest[i] == 'E' && rest[i + 1] == 'I'
                && (i + 2 == rest.size() || IsPdfWhiteSpace(static_cast<uint8_t>(rest[i + 2])))) {
                end = i + 2;
                break;
            }
        }
        if (end == std::string_view::npos || !m_operands.empty()) {
            Broken();
            return;
        }
        m_out.append(rest.substr(0, end));
        m_out += '\n';
        m_lexer.Seek(begin + end);
        Sound();
    }

    // A literal string holding a line end may be one whose ")" was lost: should its
    // instruction break, reading goes back to the line after its first line end.
    void NoteSwallowingString(size_t begin, size_t end)
    {
        if (m_nResume != 0)
            return;
        const uint8_t* lineEnd = std::find_if(m_data + begin, m_data + end, IsLineEnd);
        if (lineEnd != m_data + end)
            m_nResume = static_cast<size_t>(lineEnd - m_data) + 1;
    }

    // The instruction being read is dropped.
    void Broken()
    {
        m_bFirstBroken = m_bFirstBroken || m_nSound == 0;
        ++m_nBroken;
        m_operands.clear();
        const size_t pos = m_lexer.Pos();
        if (m_nResume != 0 && m_nResume < pos && pos - m_nResume <= m_nRereadLeft) {
            m_nRereadLeft -= pos - m_nResume;
            m_lexer.Seek(m_nResume);
        }
        m_nResume = 0;
    }

    void Sound()
    {
        ++m_nSound;
        m_operands.clear();
        m_nResume = 0;
    }

    void Emit(std::string_view op)
    {
        const bool text =
            std::find(std::begin(kTextOperators), std::end(kTextOperators), op) != std::end(kTextOperators);
        if (op == "BT") {
            // The ET of the text object before was lost.
            if (m_bInText)
                m_out += "ET\n";
            m_bInText = m_bOwnText = true;
        } else if (op == "ET") {
            // A text object of the stream's own is closed already: its BT was lost.
            if (!m_bInText && m_bOwnText) {
                ++m_nBroken;
                m_operands.clear();
                m_nResume = 0;
                return;
            }
            m_bInText = false;
        } else if (text && !m_bInText && m_bOwnText) {
            m_out += "BT\n";
            m_bInText = true;
        } else if (op == "q") {
            ++m_nDepth;
        } else if (op == "Q" && m_nDepth > 0) {
            --m_nDepth;
        }
        WriteOperands();
        m_out.append(op);
        m_out += '\n';
        Sound();
    }

    void WriteOperands()
    {
        for (const Operand& operand : m_operands) {
            m_out.append(operand.mended.empty() ? Text(operand.begin, operand.end) : operand.mended);
            m_out += ' ';
        }
    }

    const uint8_t* m_data;
    size_t m_n;
    PdfLexer m_lexer;
    std::vector<Operand> m_operands;
    std::string m_out;
    size_t m_nSound = 0;
    size_t m_nBroken = 0;
    bool m_bFirstBroken = false;
    // Where reading goes back to when the instruction breaks (0: nowhere).
    size_t m_nResume = 0;
    size_t m_nRereadLeft;
    bool m_bInText = false;
    bool m_bOwnText = false;
    size_t m_nDepth = 0;
    size_t m_nCompatibility = 0;
};

} // namespace

bool MayHoldContent(const PdfDictionary& dictionary)
{
    return dictionary.Name("Subtype") == "Form" || !NamesOtherThanContent(dictionary);
}

size_t ContentRereadAllowance(size_t n)
{
    return kRereadTimes * n + kRereadAllowance;
}

std::optional<std::string> MendContent(const uint8_t* data, size_t n, size_t* reread)
{
    ContentRewrite rewrite(data, n);
    std::optional<std::string> content = rewrite.Run();
    if (reread)
        *reread = rewrite.Reread();
    return content;
}
