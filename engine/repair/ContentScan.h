#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The kinds of resource a page's content names, in the order a page's /Resources lists them.
enum class ResourceKind { Font, XObject, ExtGState, ColorSpace, Pattern, Shading };
constexpr size_t kResourceKinds = 6;
// The /Resources key of each kind.
const char* ResourceKey(ResourceKind kind);
// Resource names by kind, each once, in the order first used.
using ResourceNames = std::array<std::vector<std::string>, kResourceKinds>;
// Adds the names of `more` that `names` lacks.
void MergeNames(ResourceNames& names, const ResourceNames& more);

// What reading decoded stream data as a page's content tells.
struct ContentFindings {
    // Every operator of the first kDecideBytes is a content operator, and the data held one.
    bool bContent = false;
    // It shows text or paints: something a reader draws.
    bool bPaints = false;
    // A glyph procedure of a Type 3 font (it opens with d0 or d1): never a page.
    bool bGlyphProcedure = false;
    // It shows or places text before any BT, or closes a text object it did not open: it
    // continues the stream before it.
    bool bOpensInsideText = false;
    // It restores a graphics state it did not save (Q below the first q).
    bool bRestoresUnsaved = false;
    // It ends inside a text object.
    bool bEndsInsideText = false;
    // The resource names its operators use.
    ResourceNames names;
    // The highest x and y it places something at, in default user space, as far as its
    // cm, text matrices and path coordinates tell.
    bool bExtent = false;
    double maxX = 0;
    double maxY = 0;
};

// Decides only on this many bytes of decoded data: whatever follows adds names and extent
// until it stops reading as content.
constexpr size_t kDecideBytes = 64 * 1024;

class PdfDictionary;

// Whether a stream's dictionary makes it something else than page content: a typed object, a
// form, an image, a font program, a function, a shading, a colour profile.
bool NamesOtherThanContent(const PdfDictionary& dictionary);

// Reads decoded stream data as a page content stream.
ContentFindings ScanContent(const uint8_t* data, size_t n);
