#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class PdfDictionary;

// Content streams whose operators damage broke. One bad token can make a reader stop reading
// the page there: a string or an array that never closes swallows everything after it, and
// some readers give up on the first operator they do not know. The stream is read instruction
// by instruction (operands, then their operator); an instruction that does not read as content
// (a word that is no operator, operands its operator does not take, a delimiter out of place)
// is dropped, and reading goes on right after the damage: at the first line end inside a
// string that swallowed what followed, at the word an array or a dictionary ran into. A hex
// string with a few bytes that are no hex digits keeps its digits.

// What the stream dictionary allows: no typed object (but a form), no font program, image,
// function, shading or colour profile.
bool MayHoldContent(const PdfDictionary& dictionary);

// The content rewritten from its sound instructions, one a line, when its parse finds broken
// ones; nothing when it reads whole, or does not read as content at all (its first instruction
// is broken, or the broken instructions outnumber the sound ones). The rewrite keeps the
// graphics and text state balanced: a text object that a damaged ET left open is closed before
// the next BT, a text operator after the stream's own text object gets a BT before it, an ET
// outside text objects goes, and what the stream opened is closed at its end, unless it ends
// with operands: then the page's next content stream holds the rest of its last instruction
// and closes what it opened.
// `reread` (when given) receives how many bytes reading went back over; never more than
// ContentRereadAllowance(n).
std::optional<std::string> MendContent(const uint8_t* data, size_t n, size_t* reread = nullptr);
size_t ContentRereadAllowance(size_t n);
