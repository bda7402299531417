#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/FlateByteRestore.h"
#include "core/FlateRecode.h"
#include "core/LineEndRestore.h"
#include "core/PdfDictionary.h"
#include "core/StandardSecurity.h"
#include "repair/ScanFindings.h"

// How a mended stream object is written in place of its bytes: `head` (its header, its
// dictionary with the true /Length, and "stream" with its line end), then either the source's
// bytes [nDataFrom, nDataTo) or `recoded`, then "\nendstream\n". nBytesFound counts the
// damaged bytes of the data set back to their original values in `recoded`.
struct StreamMend {
    std::string head;
    uint64_t nDataFrom = 0;
    uint64_t nDataTo = 0;
    bool bRecoded = false;
    std::vector<uint8_t> recoded;
    uint64_t nBytesFound = 0;
};

// Decides, object by object, whether a copied stream must be mended so that strict readers
// accept it: a /Length that does not reach "endstream", a stream cut off by the end of the
// source, Flate data that fails part-way. A stream that needs none of this is left to be
// copied byte for byte. Content streams whose parse finds broken instructions are rewritten
// from their sound ones.
// Where a stream object's data lies in the source, and the stream's dictionary.
struct StreamSpan {
    PdfDictionary dictionary;
    uint64_t nFrom = 0;
    uint64_t nTo = 0;
};

class StreamMender {
public:
    // endstreams, when given, lists every offset of the source where "endstream" begins (from
    // the scan), in order: the data then need not be read to find where it ends.
    // bDecodeFlate is false for an encrypted source, whose stream data cannot be inflated.
    // With restoreWork, a stream whose data shows a line-end conversion of its own is first
    // restored to its original, spending from it; security, the handler that opened an
    // encrypted source, lets AES data prove its original. checkPoint runs while Flate data is
    // checked. With byteRestoreWork, Flate data that fails is first searched for one damaged
    // byte, spending from it.
    StreamMender(SourceReader& source, const ObjectRecords& objects, uint64_t sourceLength,
                 const std::vector<uint64_t>* endstreams, bool bDecodeFlate, RestoreWork* restoreWork = nullptr,
                 CheckPointFunction checkPoint = {}, const StandardSecurity* security = nullptr,
                 ByteRestoreWork* byteRestoreWork = nullptr);

    // True when the object of `record` is a stream that must be written as `mend` says.
    bool Mend(const ObjectRecord& record, StreamMend& mend);

    // True when the object of `record` is a stream: `span` then tells where its data lies, as
    // Mend would write it (data cut off by the end of the source runs up to the cut).
    bool Locate(const ObjectRecord& record, StreamSpan& span);

    // True when [start, end) of the source opens like a stream object: an object header, a
    // dictionary, "stream" and its line end.
    static bool HoldsStream(SourceReader& source, uint64_t start, uint64_t end);

    // Where the data of the stream object whose head lies in [start, end) ends by its direct
    // /Length, when "endstream" follows there (within limit); nothing otherwise.
    static std::optional<uint64_t> DeclaredDataEnd(SourceReader& source, uint64_t start, uint64_t end, uint64_t limit);

private:
    struct Head {
        std::vector<uint8_t> bytes; // the object's first bytes, up to its data
        PdfDictionary dictionary;
        size_t nDictStart = 0; // "<<" within bytes
        size_t nDictEnd = 0;   // past ">>"
    };
    static bool ReadHead(SourceReader& source, uint64_t start, uint64_t end, Head& head);
    // The head within the object's first `size` bytes.
    static bool ReadHeadWithin(SourceReader& source, uint64_t start, size_t size, Head& head);
    std::optional<uint64_t> DeclaredLength(const PdfDictionary& dictionary);
    std::optional<uint64_t> IndirectInteger(int32_t number);
    static bool EndstreamAt(SourceReader& source, uint64_t at, uint64_t limit);
    uint64_t DataEnd(uint64_t dataStart, uint64_t limit, const std::optional<uint64_t>& declared, bool& ended);
    uint64_t FindEndstream(uint64_t from, uint64_t to);
    uint64_t DataEndBefore(uint64_t dataStart, uint64_t keyword);
    uint64_t EndOfCutData(uint64_t dataStart, uint64_t to);
    bool ReadConvertedData(const ObjectRecord& record, uint64_t& dataStart, std::vector<uint8_t>& data);
    bool RestoreLineEnds(const ObjectRecord& record, StreamMend& mend);
    bool Recode(const PdfDictionary& dictionary, uint64_t from, uint64_t to, bool bWhole, StreamMend& mend);
    bool RestoreChangedByte(uint64_t from, uint64_t to, StreamMend& mend);
    bool RewriteContent(const PdfDictionary& dictionary, uint64_t from, uint64_t to, StreamMend& mend);
    static std::string HeadWithLength(const Head& head, uint64_t length);

    SourceReader& m_source;
    const ObjectRecords& m_objects;
    uint64_t m_nSourceLength;
    bool m_bDecodeFlate;
    const std::vector<uint64_t>* m_pEndstreams;
    RestoreWork* m_restoreWork;
    const StandardSecurity* m_security;
    CheckPointFunction m_checkPoint;
    // What inflating may still produce in this job: hostile data cannot make the work grow
    // faster than the source.
    uint64_t m_nInflateBudget;
    ByteRestoreWork* m_byteRestoreWork;
    // Indexes of m_objects sorted by number, made when an indirect /Length is first met.
    std::vector<size_t> m_byNumber;
    // Reused for every object, so that most objects cost no allocation.
    Head m_head;
    std::vector<uint8_t> m_converted;
    std::vector<uint8_t> m_content;
};
