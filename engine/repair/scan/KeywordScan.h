#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/BackwardSearch.h"
#include "core/PdfLexer.h"
#include "core/SourceReader.h"
#include "repair/JobContext.h"
#include "repair/ScanFindings.h"

// The keyword scan: the source read once from offset 8 to its end, each keyword that opens or
// closes an object, names a page, the catalog, /Kids or a trailer tested where it stands, and
// what it tells recorded in ScanFindings. The objects decoded from object streams are tested
// the same way afterwards (ScanDecoded). It owns its cursor (the object open at the moment) and
// its look-back searches; progress and check points are the job's (JobContext).
class KeywordScan {
public:
    KeywordScan(JobContext& job, ScanFindings& found);

    // The whole source, as one window from offset 8 to its end.
    void Run();
    // The record tests over objects decoded from an object stream, [from, to) of the decoded
    // area, as over the file.
    void ScanDecoded(uint64_t from, uint64_t to);

private:
#ifdef DOVREL_RECORD_PARSER_PROBE
    // Drives the record parsers one at a time over a source, for the fuzz targets only.
    friend class RecordParserProbe;
#endif

    void ReportPercent(uint64_t done, uint64_t ceiling)
    {
        m_job.ReportPercent(done, ceiling);
    }
    void CheckPoint()
    {
        m_job.CheckPoint();
    }

    // SourceScan.cpp
    bool RunFirstPositionTests(uint64_t& pos);
    bool RunKeywordTests(uint64_t at, const uint8_t* b, unsigned tests);
    void NoteStreamKeyword(uint64_t at);
    void TypeLookBack(uint64_t q);
    void ObjectKeyword(uint64_t r);
    bool IsCommentLine(uint64_t lineStart, uint64_t at);
    void OpenObject(uint64_t r, uint64_t start, int64_t number);
    void CloseObject(uint64_t end, uint64_t past);
    bool EndUnfinishedObject(uint64_t headerStart);
    bool CutPageKeepsContents(uint64_t start);
    bool EndsWithWord(uint64_t end, std::string_view word, size_t wrong = 0);

    // RecordParsers.cpp
    void RecordPage(uint64_t typeKey);
    uint64_t DictionaryOpening(uint64_t from);
    static uint64_t PartStart(uint64_t offset);
    std::optional<ObjectHeaderTokens> TokenHeaderAt(uint64_t objAt);
    void RecordCatalog(uint64_t at);
    bool ParseKids(uint64_t at);
    static bool ReadKidsReferences(const uint8_t* bytes, size_t n, std::vector<int32_t>& numbers);
    uint64_t LineStartBefore(uint64_t h, BackwardSearch& lineBreaks);
    int32_t HeaderNumberBefore(uint64_t h, BackwardSearch& lineBreaks);
    int32_t ParseDecimalAt(uint64_t offset, uint64_t n);
    int32_t ParseDecimalUntilBlankOrCr(uint64_t offset);
    std::optional<int64_t> NumberOfObjectAt(uint64_t opening, BackwardSearch& lineBreaks);

    // TrailerParser.cpp
    void ParseTrailer(uint64_t at);
    uint64_t CountUntilBlankOrCr(uint64_t p, uint64_t limit);
    uint64_t ReadIdArray(uint64_t p);
    uint64_t ReadInlineEncrypt(uint64_t p);

    JobContext& m_job;
    SourceReader& m_source;
    ScanFindings& m_found;
    const uint64_t m_nSourceLength;

    // The scan's object state, kept across the whole step.
    bool m_bInObject = false;
    int64_t m_nCurrentNumber = 0;
    uint64_t m_nCurrentStart = 0;
    uint64_t m_nCurrentHeader = 0;
    // Where the bytes of the object recorded last end, its end keyword included.
    uint64_t m_nLastObjectEnd = 0;

    // Look-back answers reused while the scan moves forward: one set for each caller, whose
    // questions then come in file order.
    BackwardSearch m_lineBreaks;
    BackwardSearch m_pageLineBreaks;
    BackwardSearch m_catalogLineBreaks;
    BackwardSearch m_kidsLineBreaks;
    // The last walk back to a page dictionary's "<<": where it started and what it found.
    struct DictionaryWalk {
        bool bValid = false;
        uint64_t nFrom = 0;
        uint64_t nOpening = BackwardSearch::kNone;
    } m_pageWalk;
    BackwardSearch m_kidsHolders;
    // The bytes of the /Kids array read last.
    std::vector<uint8_t> m_kidsBytes;
};
