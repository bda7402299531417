#include <algorithm>
#include <cctype>

#include "repair/PDF_Repair.h"

namespace {

constexpr size_t kFontKind = static_cast<size_t>(ResourceKind::Font);

// A font every reader has, with the encoding most text of its kind was written in.
std::string StandInBody(const std::string& font)
{
    return "<</Type/Font/Subtype/Type1/BaseFont/" + font + "/Encoding/WinAnsiEncoding>>";
}

} // namespace

// The standard font that stands in best for a font of this /BaseFont: Courier for a fixed
// width, Times for a serif, else Helvetica.
std::string PDF_Repair::StandardFontFor(std::string_view baseFont)
{
    std::string name(baseFont);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto holds = [&name](std::string_view word) { return name.find(word) != std::string::npos; };
    if (holds("courier") || holds("mono"))
        return "Courier";
    if (holds("times") || holds("roman") || (holds("serif") && !holds("sans")))
        return "Times-Roman";
    return "Helvetica";
}

// The number of the shared stand-in for `font`, given out once; 0 when no number is left.
int64_t PDF_Repair::StandIn(const std::string& font)
{
    auto [at, added] = m_out.added.standIns.try_emplace(font, 0);
    if (added)
        at->second = NewObjectNumber();
    return at->second;
}

// "/Name N 0 R" for each font name: the font a surviving resource dictionary calls so (a
// stand-in under its number when it was lost), else the shared Helvetica stand-in.
std::string PDF_Repair::FontEntries(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        auto known = m_out.added.known[kFontKind].find(name);
        int64_t number = known != m_out.added.known[kFontKind].end() ? known->second : 0;
        if (number == 0) {
            number = StandIn("Helvetica");
            if (number == 0)
                continue;
            m_out.added.standInNames.insert(name);
        }
        text += "/" + name + " " + FormatDecimal(static_cast<uint64_t>(number)) + " 0 R";
    }
    return text;
}

// A resource dictionary for content that uses these names: fonts always (stood in for when
// unknown), every other kind only where a surviving object is known by that name.
std::string PDF_Repair::ResourcesText(const ResourceNames& names)
{
    std::string text = "<<";
    for (size_t kind = 0; kind < kResourceKinds; ++kind) {
        std::string entries;
        if (kind == kFontKind) {
            entries = FontEntries(names[kind]);
        } else {
            for (const std::string& name : names[kind]) {
                auto known = m_out.added.known[kind].find(name);
                if (known != m_out.added.known[kind].end() && m_index.IsRecorded(known->second))
                    entries += "/" + name + " " + FormatDecimal(static_cast<uint64_t>(known->second)) + " 0 R";
            }
        }
        if (!entries.empty())
            text += std::string("/") + ResourceKey(static_cast<ResourceKind>(kind)) + "<<" + entries + ">>";
    }
    return text + ">>";
}

// The name a lost font had, as far as a surviving object tells: font descriptors outlive
// their fonts where a producer writes them first, so the nearest one below the font's number
// that nothing surviving names is taken for its own. "" when none is.
std::string PDF_Repair::LostFontName(int64_t number) const
{
    auto at = m_out.added.descriptorNames.lower_bound(number);
    if (at == m_out.added.descriptorNames.begin())
        return {};
    --at;
    const auto slot = static_cast<size_t>(at->first);
    return slot < m_out.added.referenced.size() && m_out.added.referenced[slot] ? "" : at->second;
}

// Writes what the job made: rebuilt pages, resources and font dictionaries, stand-in fonts.
// A lost number that the new page-tree root or catalog took is left as it is.
void PDF_Repair::WriteAddedObjects()
{
    const int64_t pages = static_cast<int64_t>(m_out.nPagesObject);
    const int64_t catalog = NewCatalogNumber();
    auto free = [&](int64_t number) { return number != pages && number != catalog; };
    std::vector<std::pair<int64_t, std::string>> objects = std::move(m_out.added.pages);
    for (const auto& [number, names] : m_out.added.resources) {
        if (free(number))
            objects.emplace_back(number, ResourcesText(names));
    }
    for (const auto& [number, names] : m_out.added.fontDictionaries) {
        if (free(number))
            objects.emplace_back(number, "<<" + FontEntries(names) + ">>");
    }
    uint64_t replaced = m_out.added.standInNames.size();
    for (int64_t number : m_out.added.lostFonts) {
        if (free(number)) {
            objects.emplace_back(number, StandInBody(StandardFontFor(LostFontName(number))));
            ++replaced;
        }
    }
    for (const auto& [font, number] : m_out.added.standIns) {
        if (number != 0)
            objects.emplace_back(number, StandInBody(font));
    }
    for (const auto& [number, body] : objects) {
        WriteAddedObject(number, body);
        CheckPoint();
    }
    m_out.nFontsReplaced = replaced;
}
