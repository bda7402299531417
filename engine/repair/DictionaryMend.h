#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An object whose dictionary a damaged byte or the end of the source broke, written back well
// formed: its header as it stands, then the dictionary's entries that still read whole, each key
// once (the first), closed, and nothing after it (what follows a dictionary that reads whole
// is no reason to rewrite it). An entry whose value does not read is left
// out, and so is the last one of a dictionary that no ">>" closes when its value ends where the
// bytes do: the cut may have shortened it. `bytes` are an object's, from its header line up to
// its endobj. Nothing when its body is no dictionary, is a stream's, or reads whole already, or
// when no entry is left.
std::optional<std::string> MendedDictionaryObject(const uint8_t* bytes, size_t n);
