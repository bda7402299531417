#include "core/ObjectStreamIndex.h"

#include <algorithm>
#include <numeric>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"

namespace {

// Numbers of the index are read with at most this many digits.
constexpr size_t kMaxDigits = 18;

struct IndexPair {
    uint64_t number;
    uint64_t offset;
};

// Reads the next whole number of the index held in data[0, end).
bool ReadIndexNumber(const uint8_t* data, size_t end, size_t& p, uint64_t& value)
{
    p = PastWhiteSpace(data, end, p);
    const size_t start = p;
    const DecimalRun run = ReadDecimal([data](uint64_t i) { return data[i]; }, p, end, {.maxDigits = kMaxDigits});
    value = run.value;
    p = static_cast<size_t>(run.end);
    return p > start && (p == end || IsPdfWhiteSpace(data[p]));
}

struct Index {
    std::vector<IndexPair> pairs;
    // `count` pairs were read, or every pair the bytes hold.
    bool bWhole = false;
};

// Reads up to `count` pairs of the index held in data[0, end): never more than the bytes hold,
// whatever the count.
Index ReadIndex(const uint8_t* data, size_t end, uint64_t count)
{
    Index index;
    size_t p = 0;
    IndexPair pair{};
    while (index.pairs.size() < count) {
        const size_t start = p;
        if (!ReadIndexNumber(data, end, p, pair.number) || !ReadIndexNumber(data, end, p, pair.offset)) {
            p = PastWhiteSpace(data, end, start);
            index.bWhole = p == end;
            return index;
        }
        index.pairs.push_back(pair);
    }
    index.bWhole = true;
    return index;
}

bool HoldsOnlyWhiteSpace(const uint8_t* begin, const uint8_t* end)
{
    return std::all_of(begin, end, IsPdfWhiteSpace);
}

bool HoldsComment(const uint8_t* begin, const uint8_t* end)
{
    return std::find(begin, end, '%') != end;
}

// Comments before or after an object's value are no part of it: readers tokenise the data and
// pass over them. Kept, one would hide the value from a dictionary reader or show a header that
// is none once the object stands alone. Blanks without a comment stay as they are.
void PassOverComments(const uint8_t* data, size_t& begin, size_t& end)
{
    PdfLexer lexer(data + begin, end - begin);
    lexer.SkipBlanks();
    const size_t lead = lexer.Pos();
    if (HoldsComment(data + begin, data + begin + lead)) {
        begin += lead;
        lexer = PdfLexer(data + begin, end - begin);
    } else {
        lexer.Seek(lead);
    }
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    if (!lexer.Value(valueBegin, valueEnd))
        return;
    lexer.SkipBlanks();
    if (begin + lexer.Pos() == end && HoldsComment(data + begin + valueEnd, data + end))
        end = begin + valueEnd;
}

} // namespace

std::vector<ContainedSlice> SliceObjectStream(const uint8_t* data, size_t size, bool bComplete, uint64_t count,
                                              uint64_t first, uint64_t maxPairs)
{
    std::vector<ContainedSlice> slices;
    if (first > size)
        return slices;
    // One pair beyond the most tells an index that holds too many.
    Index index = ReadIndex(data, static_cast<size_t>(first), count > maxPairs ? maxPairs + 1 : count);
    if (index.pairs.size() > maxPairs)
        return slices;
    const std::vector<IndexPair>& pairs = index.pairs;

    // Each object ends where the next larger offset begins.
    std::vector<size_t> byOffset(pairs.size());
    std::iota(byOffset.begin(), byOffset.end(), size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [&pairs](size_t a, size_t b) { return pairs[a].offset < pairs[b].offset; });
    const uint64_t available = size - first;
    const uint64_t kUnknown = UINT64_MAX;
    std::vector<uint64_t> ends(pairs.size(), kUnknown);
    // Where the last object ends is known only when the data and the index are whole.
    uint64_t next = bComplete && index.bWhole ? available : kUnknown;
    for (size_t k = byOffset.size(); k-- > 0;) {
        size_t i = byOffset[k];
        ends[i] = next;
        if (k > 0 && pairs[byOffset[k - 1]].offset < pairs[i].offset)
            next = pairs[i].offset;
    }

    // Objects at one offset each get its bytes, but together no more than the data holds: a
    // short index must not make many copies of a large object.
    uint64_t taken = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const IndexPair& pair = pairs[i];
        if (ends[i] == kUnknown || ends[i] > available || pair.offset >= ends[i] || pair.number < 1
            || pair.number > INT32_MAX || ends[i] - pair.offset > size - taken)
            continue;
        size_t begin = static_cast<size_t>(first + pair.offset);
        size_t end = static_cast<size_t>(first + ends[i]);
        PassOverComments(data, begin, end);
        if (HoldsOnlyWhiteSpace(data + begin, data + end))
            continue;
        taken += end - begin;
        slices.push_back(ContainedSlice{static_cast<int32_t>(pair.number), begin, end});
    }
    return slices;
}
