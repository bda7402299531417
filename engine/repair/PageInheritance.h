#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A value a page inherits from a node of its page tree: its raw text and the object it was
// written in (whose key encrypts its strings).
struct InheritedValue {
    std::string text;
    int64_t nFrom;
};
// The inheritable entries of a page, in the order of kInheritableKeys.
using InheritedValues = std::array<std::optional<InheritedValue>, 4>;

// What the copy learns of the source's page tree while it gives pages what they inherited
// (PageInheritance), each answer made when first needed and kept for the rest of the job. The
// copy alone fills and reads it; the page order beside it never does.
struct InheritanceLookups {
    // What pages inherit, by page-tree node (nullopt: the object is no node).
    std::unordered_map<int64_t, std::optional<InheritedValues>> nodeValues;
    // Which node's /Kids names each object (newest array first), sorted by object number.
    std::vector<std::pair<int64_t, int64_t>> holderOfKid;
    bool bHoldersKnown = false;
};
