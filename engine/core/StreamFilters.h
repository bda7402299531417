#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StreamDecode.h"

class PdfDictionary;

// The full name of a standard filter that producers may write abbreviated (/Fl, /AHx, /A85,
// /LZW, /RL, /CCF, /DCT); any other name as it is. Image data (/DCTDecode, /CCITTFaxDecode and
// the others) is passed on as it is and never decoded.
std::string FullFilterName(std::string_view name);

// A stream's filters in the order they apply, by their full names: none without /Filter.
// Nothing when /Filter is neither a name nor an array of names.
std::optional<std::vector<std::string>> StreamFilters(const PdfDictionary& dictionary);

// True when /FlateDecode is the stream's one filter.
bool FlateAlone(const PdfDictionary& dictionary);

// The filters of text and general data. Each decodes all of `in` into `out`, at most maxOut
// bytes: Complete up to the end-of-data mark or the end of the input, Partial with the bytes
// before a fault, TooLarge (out empty) beyond maxOut.
DecodeStatus DecodeAsciiHex(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out);
DecodeStatus DecodeAscii85(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out);
// earlyChange: the code width grows one code early (the default, /EarlyChange 1).
DecodeStatus DecodeLzw(const uint8_t* in, size_t n, bool earlyChange, size_t maxOut, std::vector<uint8_t>& out);
DecodeStatus DecodeRunLength(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out);
