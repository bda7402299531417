#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "repair/ContentScan.h"

// What a job writes of its own where parts of its pages were lost: resource and font
// dictionaries built under a number (one the source lost, or a new one) from the names the
// pages' content uses, stand-ins for lost fonts, and pages rebuilt from content streams.
struct AddedParts {
    // The source's trailer was lost or incomplete (set before the job makes its own).
    bool bTrailerLost = false;
    // The next number to give out; 0 until the first is asked for.
    int64_t nNextNumber = 0;
    // Resource dictionaries to build, and the names the content of the pages using each needs.
    std::map<int64_t, ResourceNames> resources;
    // Font dictionaries (a /Font value) to build, and the font names they must hold.
    std::map<int64_t, std::vector<std::string>> fontDictionaries;
    // Lost fonts named by surviving resources: each gets a stand-in under its own number.
    std::set<int64_t> lostFonts;
    // Stand-in fonts shared by the names no surviving dictionary tells, by standard font name.
    std::map<std::string, int64_t> standIns;
    std::set<std::string> standInNames;
    // What surviving resource dictionaries call each object, by kind: name to number.
    std::array<std::map<std::string, int32_t>, kResourceKinds> known;
    // Pages made from content streams: number and dictionary.
    std::vector<std::pair<int64_t, std::string>> pages;
    // Objects written by the job itself, not copied.
    uint64_t nWritten = 0;

    // Set when the source may have lost objects: only then is any of this looked for.
    bool bActive = false;
    // What the surviving objects tell: the numbers they refer to from anywhere but a /Contents
    // (by number), the highest of them, the /Count of a surviving page-tree root (0: none), the
    // /MediaBox of a surviving page-tree node.
    std::vector<bool> referenced;
    int64_t nHighestReferenced = 0;
    uint64_t nRootCount = 0;
    std::string nodeMediaBox;
    // The /FontName of each surviving font descriptor, by number.
    std::map<int64_t, std::string> descriptorNames;
    // What the admitted pages name as /Contents, and the /MediaBox values they use, with how
    // many pages use each, in the order first met.
    std::set<int64_t> namedContents;
    std::vector<std::pair<std::string, uint64_t>> mediaBoxes;
};
