#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// PDF string objects in an object's text: literal "(...)" with its escapes, or hexadecimal
// "<...>".

// The bytes of the string that opens text at pos ("(" or a "<" that is not "<<"); pos then
// lies just past it. Nothing when it does not close within the text.
std::optional<std::string> ReadPdfString(std::string_view text, size_t& pos);

// The text with each of its strings replaced by the hexadecimal string of rewrite(bytes,
// ordinal), the ordinal counting the strings from 0. Comments are copied as they are; a string
// that does not close is copied as it is, with the rest of the text.
std::string RewritePdfStrings(std::string_view text,
                              const std::function<std::string(const std::string& bytes, size_t ordinal)>& rewrite);
