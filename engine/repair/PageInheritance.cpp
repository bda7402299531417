#include <algorithm>
#include <array>
#include <string_view>

#include "core/PdfDictionary.h"
#include "repair/PDF_Repair.h"

namespace {

// What a page inherits from the nodes above it, in the order the entries are written.
constexpr std::array<std::string_view, std::tuple_size_v<InheritedValues>> kInheritableKeys = {"Resources", "MediaBox",
                                                                                               "CropBox", "Rotate"};
// Real page trees are a few levels deep; a deeper chain is taken for damage.
constexpr size_t kMaxInheritanceDepth = 256;

} // namespace

// The entries the page lacks and inherited in the source's page tree, each as "/Key value",
// with their strings encrypted for the page; "" when it lacks none or inherits nothing.
std::string PDF_Repair::InheritedEntries(int64_t page, const PdfDictionary& dictionary)
{
    std::array<bool, kInheritableKeys.size()> missing{};
    for (size_t i = 0; i < kInheritableKeys.size(); ++i)
        missing[i] = !dictionary.Raw(kInheritableKeys[i]);
    if (std::none_of(missing.begin(), missing.end(), [](bool m) { return m; }))
        return {};
    const InheritedValues* values = ParentValues(page, dictionary, 0);
    if (!values)
        return {};
    std::string entries;
    for (size_t i = 0; i < kInheritableKeys.size(); ++i) {
        const std::optional<InheritedValue>& value = (*values)[i];
        if (!missing[i] || !value)
            continue;
        entries += '/';
        entries += kInheritableKeys[i];
        entries += ' ';
        entries += MovedStrings(m_found.security, value->nFrom, page, value->text);
    }
    return entries;
}

// What the parent of object `number` passes down: its /Parent when that is a page-tree node,
// else (its /Parent lost or damaged) the node whose newest /Kids array names it: the chain as it
// stood in the source, newest version of each node.
const InheritedValues* PDF_Repair::ParentValues(int64_t number, const PdfDictionary& dictionary, size_t depth)
{
    std::optional<int32_t> parent = dictionary.Reference("Parent");
    if (parent && *parent != number) {
        if (const InheritedValues* values = NodeValues(*parent, depth + 1))
            return values;
    }
    const int64_t holder = KidsHolderOf(number);
    return holder > 0 && holder != number ? NodeValues(holder, depth + 1) : nullptr;
}

// The inheritable entries in force at page-tree node `node`: its own, else its ancestors'.
// Null when the object is no node. Worked out once per node; a node met again while its own
// chain is being worked out (a loop) counts as no node, which ends the chain.
const InheritedValues* PDF_Repair::NodeValues(int64_t node, size_t depth)
{
    auto [found, inserted] = m_inherited.nodeValues.try_emplace(node);
    // A reference to an element outlives the map's growth.
    std::optional<InheritedValues>& slot = found->second;
    if (!inserted)
        return slot ? &*slot : nullptr;
    PdfDictionary dictionary;
    if (depth > kMaxInheritanceDepth || !IsSaneNumber(node)
        || !ReadObjectDictionary(m_found, m_index, node, dictionary, m_source) || !IsPageTreeNode(dictionary))
        return nullptr;
    InheritedValues values;
    bool complete = true;
    for (size_t i = 0; i < kInheritableKeys.size(); ++i) {
        if (std::optional<std::string_view> raw = dictionary.Raw(kInheritableKeys[i]))
            values[i] = InheritedValue{std::string(*raw), node};
        else
            complete = false;
    }
    // A node without /Parent is a root: no /Kids array above it is looked for.
    if (!complete && dictionary.Raw("Parent")) {
        if (const InheritedValues* above = ParentValues(node, dictionary, depth)) {
            for (size_t i = 0; i < values.size(); ++i) {
                if (!values[i])
                    values[i] = (*above)[i];
            }
        }
    }
    slot = std::move(values);
    return &*slot;
}

// The holder of the newest /Kids array that names object `number`, or 0.
int64_t PDF_Repair::KidsHolderOf(int64_t number)
{
    if (!m_inherited.bHoldersKnown) {
        m_inherited.bHoldersKnown = true;
        m_inherited.holderOfKid.reserve(m_found.kids.size());
        for (const KidRecord& kid : m_found.kids)
            m_inherited.holderOfKid.emplace_back(kid.nNumber, kid.nHolder);
        // m_found.kids is newest first: after a stable sort the newest holder of each number leads.
        std::stable_sort(m_inherited.holderOfKid.begin(), m_inherited.holderOfKid.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto at = std::lower_bound(m_inherited.holderOfKid.begin(), m_inherited.holderOfKid.end(), number,
                               [](const auto& entry, int64_t n) { return entry.first < n; });
    return at != m_inherited.holderOfKid.end() && at->first == number ? at->second : 0;
}
