#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One object stored in an object stream: its number and where its bytes lie in the stream's
// decoded data.
struct ContainedSlice {
    int32_t nNumber;
    size_t nBegin;
    size_t nEnd;
};

// The objects of an object stream's decoded data whose bytes are all there, in the order of
// the stream's index. The index is up to `count` pairs of object number and offset (relative
// to `first`) at the start of the data, read only as far as the bytes before `first` hold
// pairs: a count larger than that sizes nothing. An object runs up to the next larger offset,
// the last one to the end of the data, which counts only when the data is complete and the
// index whole (`count` pairs, or every pair the bytes before `first` hold). A damaged index is
// read up to its first unreadable pair, and the object at the largest offset read then has no
// known end. Comments before or after an object's value are no part of it. Objects numbered 0
// or beyond the 32-bit range, and objects of white space alone, are left out; so are those that
// would make objects sharing an offset take more bytes than the data holds. An index of more
// than maxPairs pairs gives nothing.
std::vector<ContainedSlice> SliceObjectStream(const uint8_t* data, size_t size, bool bComplete, uint64_t count,
                                              uint64_t first, uint64_t maxPairs);
