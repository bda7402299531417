#include "JsonText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0 when there is none (overlong forms,
// surrogates and code points above U+10FFFF are not valid).
size_t Utf8SequenceLength(std::string_view bytes, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = at(i);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The size test comes before any later byte is read, so a sequence cut off by the end of the
    // text gives 0.
    if (length == 0 || lead >= 0xF5 || lead == 0xC0 || lead == 0xC1 || i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    unsigned char second = at(i + 1);
    // The second byte alone settles these cases: after E0 or F0 a low one means an overlong form,
    // after ED a high one means a surrogate (ED A0 80 would be U+D800), after F4 a high one passes
    // U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

void AppendEscape(std::string& out, const char* format, unsigned value)
{
    // Both formats give six characters for a byte value, seven with the terminator.
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

// The escape both forms share for a backslash and the three white-space controls; null for others.
const char* SharedEscape(unsigned char c)
{
    switch (c) {
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

} // namespace

std::string JsonString(std::string_view bytes)
{
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(bytes, i);
            if (length == 0)
                AppendEscape(out, "\\udc%02x", c);
            else
                out.append(bytes.substr(i, length));
            i += length == 0 ? 1 : length;
            continue;
        }
        if (const char* escape = SharedEscape(c)) {
            out += escape;
            ++i;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendEscape(out, "\\u%04x", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::string TextName(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(bytes, i);
            // U+0080 to U+009F: C1 controls, which some terminals obey.
            const bool control = length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
            if (length == 0 || control) {
                for (size_t k = 0; k < std::max<size_t>(length, 1); ++k)
                    AppendEscape(out, "\\x%02x", static_cast<unsigned char>(bytes[i + k]));
            } else {
                out.append(bytes.substr(i, length));
            }
            i += std::max<size_t>(length, 1);
            continue;
        }
        if (const char* escape = SharedEscape(c))
            out += escape;
        else if (c < 0x20 || c == 0x7F)
            AppendEscape(out, "\\x%02x", c);
        else
            out += static_cast<char>(c);
        ++i;
    }
    return out;
}
