/*
 * Turns a stream's stored bytes into its decoded bytes by running the dictionary's filters in
 * order. DecodeStreamData drives the chain: it hands each filter's output to the next, and
 * DecodeOneFilter picks the decoder and, after Flate or LZW, undoes a PNG predictor in the same
 * buffer. TooLarge and Unsupported end the chain with nothing kept, while Partial lets the later
 * filters run on what was recovered and stays in the final status. The functions share no state
 * beyond the buffers passed to them.
 */
#include "core/StreamDecode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/PdfDictionary.h"
#include "core/StreamFilters.h"
#include "core/ZlibStream.h"

namespace {

constexpr size_t kOutputPiece = size_t{1} << 16;
// Predictor values beyond these are not found in real files and would only risk overflow.
constexpr uint64_t kMaxColors = 32;
// With 32 colours of 16 bits, this many columns make a row of 2^33 bits, far inside uint64_t.
constexpr uint64_t kMaxColumns = uint64_t{1} << 24;

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties go to
// a, then b, and that order must stay or the bytes come out wrong. With a = 10, b = 20, c = 15 the
// estimate is 15, the distances are 5, 5 and 0, and c is taken.
uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a);
    int pb = std::abs(p - b);
    int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Must pass before UndoPngPredictor is called, which multiplies these values without checking
// them.
bool ValidPredictor(const PngPredictor& predictor)
{
    uint64_t bits = predictor.bitsPerComponent;
    return predictor.colors >= 1 && predictor.colors <= kMaxColors && predictor.columns >= 1
           && predictor.columns <= kMaxColumns && (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16);
}

} // namespace

DecodeStatus InflateZlib(const uint8_t* in, size_t n, size_t maxOut, std::vector<uint8_t>& out)
{
    // The output is cleared before anything is read, so `in` must not point into `out`.
    out.clear();
    if (n > UINT_MAX)
        return DecodeStatus::TooLarge;
    ZlibStream inflater(ZlibStream::Kind::Inflate);
    if (!inflater.Ready())
        return DecodeStatus::Unsupported;
    std::vector<uint8_t> piece(kOutputPiece);
    const Inflated inflated = InflatePiece(inflater, in, n, piece,
                                           [&out, maxOut](const uint8_t* data, size_t made) {
                                               out.insert(out.end(), data, data + made);
                                               // The limit is tested after the append, so `out` may
                                               // pass maxOut by one delivery before the inflating
                                               // stops.
                                               return out.size() <= maxOut;
                                           },
                                           {});
    if (inflated == Inflated::Stopped) {
        out.clear();
        return DecodeStatus::TooLarge;
    }
    // A fault, a preset dictionary, or input used up before the end: the bytes before it.
    return inflated == Inflated::End ? DecodeStatus::Complete : DecodeStatus::Partial;
}

bool UndoPngPredictor(std::vector<uint8_t>& data, const PngPredictor& predictor)
{
    const uint64_t bitsPerPixel = predictor.colors * predictor.bitsPerComponent;
    // Filters look back by whole bytes: 3 colours of 8 bits give 3, and pixels smaller than a byte
    // give 1.
    const size_t pixelBytes = static_cast<size_t>(std::max<uint64_t>(1, (bitsPerPixel + 7) / 8));
    // Rows are padded to a whole byte: 10 columns of one 1-bit colour take 2 bytes, plus the
    // filter-type byte in the data.
    const uint64_t rowBytes64 = (bitsPerPixel * predictor.columns + 7) / 8;
    // No whole row: nothing is sized by a row the data cannot hold.
    if (rowBytes64 >= data.size()) {
        data.clear();
        return true;
    }
    const size_t rowBytes = static_cast<size_t>(rowBytes64);
    // The row above the first one counts as all zeros.
    std::vector<uint8_t> prior(rowBytes, 0);
    size_t written = 0;
    bool known = true;
    for (size_t row = 0; row + 1 + rowBytes <= data.size(); row += 1 + rowBytes) {
        uint8_t type = data[row];
        uint8_t* x = data.data() + row + 1;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Bytes before x[i] are already decoded, so `left` is a final value, as the filters
            // require; left of the first pixel it is 0.
            int left = i >= pixelBytes ? x[i - pixelBytes] : 0;
            int upLeft = i >= pixelBytes ? prior[i - pixelBytes] : 0;
            switch (type) {
            case 0:
                break;
            case 1:
                x[i] = static_cast<uint8_t>(x[i] + left);
                break;
            case 2:
                x[i] = static_cast<uint8_t>(x[i] + prior[i]);
                break;
            case 3:
                // The sum is taken as int, so its carry survives the halving; only the final
                // addition wraps to a byte.
                x[i] = static_cast<uint8_t>(x[i] + (left + prior[i]) / 2);
                break;
            case 4:
                x[i] = static_cast<uint8_t>(x[i] + Paeth(left, prior[i], upLeft));
                break;
            default:
                known = false;
                break;
            }
        }
        // Leaves before the row is copied down, so the bad row is not part of the result.
        if (!known)
            break;
        // The decoded row is saved because the next row's filters refer to it, not to the stored
        // bytes.
        std::copy(x, x + rowBytes, prior.begin());
        // Rows move down over the filter bytes already consumed.
        std::copy(x, x + rowBytes, data.begin() + static_cast<std::ptrdiff_t>(written));
        written += rowBytes;
    }
    data.resize(written);
    return known;
}

namespace {

// One filter of a chain over `in`, with its own /DecodeParms (PNG predictors after Flate and
// LZW, LZW's /EarlyChange).
DecodeStatus DecodeOneFilter(const std::string& filter, const std::optional<PdfDictionary>& parms, const uint8_t* in,
                             size_t n, size_t maxOut, std::vector<uint8_t>& out)
{
    if (filter == "ASCIIHexDecode")
        return DecodeAsciiHex(in, n, maxOut, out);
    if (filter == "ASCII85Decode")
        return DecodeAscii85(in, n, maxOut, out);
    if (filter == "RunLengthDecode")
        return DecodeRunLength(in, n, maxOut, out);
    if (filter != "FlateDecode" && filter != "LZWDecode")
        return DecodeStatus::Unsupported;

    PngPredictor png;
    uint64_t predictor = 1;
    if (parms) {
        // Without /Predictor the value is 1, which means no predictor.
        predictor = parms->Integer("Predictor").value_or(1);
        png.colors = parms->Integer("Colors").value_or(png.colors);
        png.bitsPerComponent = parms->Integer("BitsPerComponent").value_or(png.bitsPerComponent);
        png.columns = parms->Integer("Columns").value_or(png.columns);
    }
    // Values from 10 up are handled alike, since each row names its own filter type.
    if (predictor != 1 && (predictor < 10 || !ValidPredictor(png)))
        return DecodeStatus::Unsupported;
    // maxOut applies before the predictor is undone, so it also counts one filter-type byte per
    // row.
    DecodeStatus status = filter == "FlateDecode"
                              ? InflateZlib(in, n, maxOut, out)
                              : DecodeLzw(in, n, !parms || parms->Integer("EarlyChange").value_or(1) != 0, maxOut, out);
    // Partial data is undone too, which keeps its whole rows. Success here does not turn Partial
    // back into Complete.
    if (predictor >= 10 && (status == DecodeStatus::Complete || status == DecodeStatus::Partial)) {
        if (!UndoPngPredictor(out, png))
            status = DecodeStatus::Partial;
    }
    return status;
}

} // namespace

DecodeStatus DecodeStreamData(const PdfDictionary& dictionary, const uint8_t* in, size_t n, size_t maxOut,
                              std::vector<uint8_t>& out)
{
    out.clear();
    std::optional<std::vector<std::string>> filters = StreamFilters(dictionary);
    if (!filters)
        return DecodeStatus::Unsupported;
    if (filters->empty()) {
        if (n > maxOut)
            return DecodeStatus::TooLarge;
        out.assign(in, in + n);
        return DecodeStatus::Complete;
    }
    // Matched to the filters by position; a filter past the end of the list gets no parameters.
    const std::vector<std::optional<PdfDictionary>> parms = dictionary.DictionaryItems("DecodeParms");
    DecodeStatus status = DecodeStatus::Complete;
    std::vector<uint8_t> input;
    for (size_t i = 0; i < filters->size(); ++i) {
        // Each filter decodes what the one before it gave; a fault keeps what came before it.
        if (i > 0)
            input.swap(out);
        const uint8_t* from = i == 0 ? in : input.data();
        const size_t size = i == 0 ? n : input.size();
        const DecodeStatus step =
            DecodeOneFilter((*filters)[i], i < parms.size() ? parms[i] : std::nullopt, from, size, maxOut, out);
        if (step == DecodeStatus::TooLarge || step == DecodeStatus::Unsupported) {
            out.clear();
            return step;
        }
        if (step == DecodeStatus::Partial)
            status = DecodeStatus::Partial;
    }
    return status;
}
