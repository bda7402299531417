#include <algorithm>
#include <string>
#include <string_view>

#include "core/PdfDictionary.h"
#include "core/PdfSyntax.h"
#include "repair/PDF_Repair.h"

namespace {

constexpr std::string_view kKey = "/Contents";

} // namespace

// Whether a /Contents in the bytes of a page names an object the scan did not record. Told from
// the bytes alone: the dictionary of nearly every page need not be read for it.
bool PDF_Repair::NamesLostContent(const std::vector<uint8_t>& bytes) const
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
        size_t p = at + kKey.size();
        while (p < text.size() && IsPdfWhiteSpace(static_cast<uint8_t>(text[p])))
            ++p;
        std::vector<int32_t> numbers;
        if (p < text.size() && text[p] == '[') {
            numbers = ReferenceArray(text.substr(p)).value_or(std::vector<int32_t>{});
        } else if (size_t r = text.find('R', p); r != std::string_view::npos) {
            if (std::optional<int32_t> one = ReferenceNumber(text.substr(p, r + 1 - p)))
                numbers.push_back(*one);
        }
        if (std::any_of(numbers.begin(), numbers.end(),
                        [this](int32_t number) { return number > 0 && !m_index.IsRecorded(number); }))
            return true;
    }
    return false;
}

// A page whose content streams were lost gets an empty content in their place: the references to
// lost streams leave its /Contents array, and the whole entry goes when none is left (a page
// without /Contents is empty). The bytes keep their length, blanks standing for what went.
void PDF_Repair::EmptyLostContents(std::vector<uint8_t>& bytes) const
{
    if (!NamesLostContent(bytes))
        return;
    PdfDictionary page;
    std::optional<size_t> open = ParseObjectDictionary(bytes, page);
    std::optional<std::pair<size_t, size_t>> span = open ? page.ValueSpan("Contents") : std::nullopt;
    if (!span)
        return;
    const std::vector<int32_t> named = ContentsOf(page);
    std::vector<int32_t> kept;
    std::copy_if(named.begin(), named.end(), std::back_inserter(kept),
                 [this](int32_t number) { return number > 0 && m_index.IsRecorded(number); });
    if (kept.size() == named.size())
        return;
    size_t from = *open + span->first;
    const size_t to = *open + span->second;
    std::string value;
    if (!kept.empty()) {
        value = "[";
        for (int32_t number : kept)
            value += FormatDecimal(static_cast<uint64_t>(number)) + " 0 R ";
        value.back() = ']';
    } else {
        // The key goes with its value when it stands as written, blanks between them.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), from);
        const size_t key = text.rfind(kKey);
        const bool blanksBetween =
            key != std::string_view::npos
            && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(key + kKey.size()), text.end(),
                           [](char c) { return IsPdfWhiteSpace(static_cast<uint8_t>(c)); });
        if (blanksBetween)
            from = key;
        else
            value = "[]";
    }
    // The new value is never longer: each kept reference is written as short as it can be.
    if (value.size() > to - from)
        return;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to), ' ');
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from));
}
