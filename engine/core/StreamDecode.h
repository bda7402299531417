#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PdfDictionary;

// How far a stream's data could be decoded.
enum class DecodeStatus {
    Complete,    // every byte
    Partial,     // the data is corrupt or cut short: the bytes before the fault
    TooLarge,    // it would decode to more than allowed: nothing kept
    Unsupported, // a filter or predictor we do not decode: nothing kept
};

// Inflates zlib data into `out`, at most maxOut bytes.
DecodeStatus InflateZlib(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out);

// The /DecodeParms values that PNG predictors use.
struct PngPredictor {
    uint64_t colors = 1;
    uint64_t bitsPerComponent = 8;
    uint64_t columns = 1;
};

// Undoes PNG predictors in place, row by row: each row is one filter-type byte and the row's
// bytes. An incomplete last row is dropped. Returns false when a row has an unknown filter
// type; the rows before it are kept.
bool UndoPngPredictor(std::vector<uint8_t>& data, const PngPredictor& predictor);

// Decodes stream data as the stream's dictionary says: no filter at all, or a chain of
// /FlateDecode, /LZWDecode, /ASCIIHexDecode, /ASCII85Decode and /RunLengthDecode (also
// abbreviated), each with its own /DecodeParms (an array of them for a chain), Flate and LZW
// with or without a PNG predictor. Image filters and other predictors are Unsupported. maxOut
// bounds the size of each filter's output.
DecodeStatus DecodeStreamData(const PdfDictionary& dictionary, const uint8_t* in, size_t n, size_t maxOut,
                              std::vector<uint8_t>& out);
