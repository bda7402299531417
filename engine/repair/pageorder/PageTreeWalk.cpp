#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "core/LargePages.h"
#include "core/PdfDictionary.h"
#include "core/PdfSyntax.h"
#include "repair/ObjectNumbers.h"
#include "repair/RecordReaders.h"
#include "repair/pageorder/PageOrderStage.h"

namespace {

// Real page trees are a few levels deep; a deeper chain is taken for damage.
constexpr size_t kMaxTreeDepth = 256;

} // namespace

// The pages to list, each once and each admitted (and none a node of the source's tree, which
// the /Kids references also name): those the source's own page tree reaches, in its order.
// When the tree is damaged or cannot be walked from a catalog, the admitted pages it does not
// reach follow: first as the surviving /Kids arrays list them, oldest array first and each in
// its own order, then in the order they were found. An intact tree is the whole document, so
// pages deleted by an update and page-like dictionaries outside it stay out. A page that a
// node of the tree names is admitted whenever its page dictionary survives, also when its content
// was lost (counted in lostContent): page numbers and the links to later pages stay right. A
// page no node names is admitted only with its content.
std::vector<int64_t> PageOrderStage::PageOrder(int64_t foundCatalog, uint64_t& lostContent)
{
    // The candidates in the order found: page dictionaries, or without any, the /Kids
    // references (m_found.kids holds them newest first, each array reversed).
    std::vector<int64_t> found;
    ReserveLarge(found, m_found.pages.empty() ? m_found.kids.size() : m_found.pages.size());
    if (!m_found.pages.empty()) {
        for (const PageRecord& page : m_found.pages)
            found.push_back(page.nNumber);
    } else {
        for (auto kid = m_found.kids.rbegin(); kid != m_found.kids.rend(); ++kid)
            found.push_back(kid->nNumber);
    }
    std::vector<int64_t> candidates = found;
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // Each candidate is judged once, however often it is named.
    std::vector<bool> judged(candidates.size(), false);

    std::vector<int64_t> order;
    ReserveLarge(order, candidates.size());
    // `leaf`: the walk already read the object and found no tree node. `named`: a node of the
    // tree names it.
    auto take = [&](int64_t number, bool leaf, bool named) {
        CheckPoint();
        // A reader could not find a page whose number lies beyond the table.
        if (!IsSaneNumber(number))
            return;
        auto at = std::lower_bound(candidates.begin(), candidates.end(), number);
        if (at == candidates.end() || *at != number)
            return;
        size_t index = static_cast<size_t>(at - candidates.begin());
        if (judged[index])
            return;
        judged[index] = true;
        const bool withContent = PassingVersions(number) > 0;
        if (!withContent && !(named && IsPageDictionary(number)))
            return;
        if (!leaf && (IsPageTreeNodeObject(number) || !MayBePage(number)))
            return;
        order.push_back(number);
        lostContent += withContent ? 0 : 1;
    };

    std::vector<int64_t> reached;
    ReserveLarge(reached, candidates.size());
    bool damaged = false;
    if (WalkPageTree(foundCatalog, reached, damaged)) {
        for (int64_t number : reached)
            take(number, true, true);
    } else {
        damaged = true;
    }
    if (damaged) {
        // The arrays often outlive the node that held them: they keep the order of what the
        // tree no longer reaches.
        for (auto kid = m_found.kids.rbegin(); kid != m_found.kids.rend(); ++kid)
            take(kid->nNumber, false, true);
        for (int64_t number : found)
            take(number, false, false);
    }
    return order;
}

// Walks the page tree of the catalog (the trailer's /Root, else the catalog the scan found,
// else `foundCatalog`),
// reading the newest version of each object. Returns false when no tree root can be read from
// a catalog. Otherwise `leaves` receives the objects the tree reaches that are not tree nodes,
// in order, and `damaged` tells whether a node or a reference of the tree was missing,
// unreadable, met twice or too deep. Each object is read at most once.
bool PageOrderStage::WalkPageTree(int64_t foundCatalog, std::vector<int64_t>& leaves, bool& damaged)
{
    damaged = false;
    std::vector<int64_t> catalogs;
    if (!m_found.trailers.empty())
        catalogs.push_back(m_found.trailers.front().nRoot);
    catalogs.push_back(m_found.nCatalogObject);
    catalogs.push_back(foundCatalog);

    struct Level {
        std::vector<int32_t> kids;
        size_t next;
    };
    std::vector<Level> stack;
    // By the first of each number's records: a number without records is never read.
    std::vector<bool> visited(m_index.recordsByNumber.size(), false);
    auto visit = [&](int64_t number) {
        auto [first, last] = m_index.RecordsOfNumber(number);
        if (first == last || visited[first])
            return false;
        visited[first] = true;
        return true;
    };
    for (int64_t catalog : catalogs) {
        PdfDictionary dictionary;
        if (catalog <= 0 || !ReadObjectDictionary(m_found, m_index, catalog, dictionary, m_treeSource))
            continue;
        std::optional<int32_t> root = dictionary.Reference("Pages");
        std::vector<int32_t> kids;
        bool intact = true;
        if (!root || ReadTreeObject(*root, kids, intact) != TreeObject::Node || !intact)
            continue;
        visit(*root);
        stack.push_back(Level{std::move(kids), 0});
        break;
    }
    if (stack.empty())
        return false;

    while (!stack.empty()) {
        CheckPoint();
        if (stack.back().next == stack.back().kids.size()) {
            stack.pop_back();
            continue;
        }
        const int32_t kid = stack.back().kids[stack.back().next++];
        if (kid <= 0 || !visit(kid)) {
            damaged = true;
            continue;
        }
        std::vector<int32_t> kids;
        bool intact = true;
        TreeObject object = ReadTreeObject(kid, kids, intact);
        damaged = damaged || !intact || object == TreeObject::Missing;
        if (object == TreeObject::Leaf) {
            leaves.push_back(kid);
            // Worked out now, while the page's bytes are in the cache: the pages are judged
            // only after the walk, and on a large file they would all be read again.
            PassingVersions(kid);
        }
        if (object != TreeObject::Node || kids.empty())
            continue;
        if (stack.size() >= kMaxTreeDepth) {
            damaged = true;
            continue;
        }
        stack.push_back(Level{std::move(kids), 0});
    }
    return true;
}

// What the newest version of object `number` is in a page tree: a node (with /Kids, or typed
// /Pages), whose references go into `kids`, or a leaf. A dictionary that does not read whole
// clears `intact`: its /Kids array, when that still reads, makes it a node, and otherwise it
// stands in its place as a leaf.
PageOrderStage::TreeObject PageOrderStage::ReadTreeObject(int64_t number, std::vector<int32_t>& kids, bool& intact)
{
    std::vector<uint8_t> bytes;
    if (!ReadNewestObject(m_found, m_index, number, bytes, m_treeSource))
        return TreeObject::Missing;
    PdfDictionary dictionary;
    std::optional<std::vector<int32_t>> references;
    if (ParseObjectDictionary(bytes, dictionary)) {
        if (!IsPageTreeNode(dictionary))
            return TreeObject::Leaf;
        references = dictionary.References("Kids");
    } else {
        intact = false;
        static const std::string_view kKeyword = "/Kids";
        auto found = std::search(bytes.begin(), bytes.end(), kKeyword.begin(), kKeyword.end());
        auto open = std::find_if(found, bytes.end(),
                                 [](uint8_t c) { return !IsPdfWhiteSpace(c) && c != '/' && !std::isalpha(c); });
        if (open == bytes.end() || *open != '[')
            return TreeObject::Leaf;
        const char* text = reinterpret_cast<const char*>(&*open);
        references = ReferenceArray(std::string_view(text, static_cast<size_t>(bytes.end() - open)));
        if (!references)
            return TreeObject::Leaf;
    }
    if (references)
        kids = std::move(*references);
    else
        intact = false;
    return TreeObject::Node;
}

// Whether the newest version of object `number` reads as a dictionary of /Type /Page.
bool PageOrderStage::IsPageDictionary(int64_t number)
{
    PdfDictionary dictionary;
    return ReadObjectDictionary(m_found, m_index, number, dictionary, m_treeSource)
           && dictionary.Name("Type") == "Page";
}

// Whether object `number`, which no walk of the source's tree reached, may be a page: its newest
// dictionary says /Type /Page, or, untyped, holds nothing of a name or number tree's node or of
// a form field, which /Kids arrays also list. A damaged array may name anything, the catalog
// too: no dictionary of another /Type is a page. One that does not read tells nothing against it.
bool PageOrderStage::MayBePage(int64_t number)
{
    PdfDictionary dictionary;
    if (!ReadObjectDictionary(m_found, m_index, number, dictionary, m_treeSource))
        return true;
    if (std::optional<std::string> type = dictionary.Name("Type"))
        return *type == "Page";
    return !IsTreeOrFieldNode(dictionary);
}

bool PageOrderStage::IsPageTreeNodeObject(int64_t number)
{
    std::vector<int32_t> kids;
    bool intact = true;
    return ReadTreeObject(number, kids, intact) == TreeObject::Node;
}
