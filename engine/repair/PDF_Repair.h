#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BackwardSearch.h"
#include "core/FlateByteRestore.h"
#include "core/JobArena.h"
#include "core/LineEndRestore.h"
#include "core/OutputFile.h"
#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "core/PdfSyntax.h"
#include "core/SourceFile.h"
#include "core/SourceReader.h"
#include "core/StandardSecurity.h"
#include "repair/AddedParts.h"
#include "repair/ObjectIndex.h"
#include "repair/OutputState.h"
#include "repair/PageInheritance.h"
#include "repair/RepairJob.h"
#include "repair/ScanFindings.h"

struct EngineHost;
struct ProgressTarget;

// What the new catalog and trailer carry over from the source: the catalog's entries beside
// /Type and /Pages (each on a line of its own, strings readable in the new catalog), and the
// document information dictionary to name (0: none).
struct DocumentParts {
    std::string catalogEntries;
    int64_t nInfo = 0;
    // The source catalog the entries come from (0: none was found).
    int64_t nSourceCatalog = 0;
};

// What the thread beside the copy works out: the order of the pages, and the document parts.
struct TreeFindings {
    std::vector<int64_t> order;
    // Of the pages in order, those whose content streams were lost: the source's own tree names
    // them, so they keep their place, with an empty content.
    uint64_t nPagesLostContent = 0;
    DocumentParts parts;
};

struct MarkedStream;
struct RecoveredObjects;
struct StreamMend;
struct StreamSpan;
class StreamMender;

// The repair engine: turns one damaged PDF file into a rebuilt one without trusting its
// cross-reference table. One call of RepairFile is one job. Its state is split by stage: each
// stage fills a part of its own and hands it on, and the later stages only read it.
//   RepairFile.cpp     the job: open, output path, overwrite question, closing; each job
//                      starts from empty parts
//   Step 1, the scan: the source in, what it found out (m_found, ScanFindings.h)
//     SourceScan.cpp     the keyword scan
//     RecordParsers.cpp  pages, catalog, /Kids, decimal numbers
//     TrailerParser.cpp  source trailers and their /ID
//     XrefEvidence.cpp   after the scan: objects whose headers have a damaged number, where the
//                        source's cross-reference tables say they lie
//     ObjectStreams.cpp  after the scan: the objects inside the marked object streams, added
//                        to the findings
//     StreamPlacement.cpp  where those objects go in the record lists
//     XrefStreams.cpp    cross-reference stream dictionaries as trailers
//     SourceEncryption.cpp  the file key of an encrypted source, for its object streams; its
//                        security dictionary found among the objects when the trailer is lost;
//                        the objects of revisions whose encryption the newest does not share left out
//   Step 2, the copy: the findings in; the index by number (m_index, ObjectIndex.h) and what
//   was written (m_out, OutputState.h) out
//     PageTree.cpp       the index, built before the copy; the new page-tree root; the
//                        admission test the page order applies
//     CatalogChoice.cpp  the catalog in use: the named one that leads to pages; the others left out
//     ObjectCopy.cpp     the object copy with the /Parent rewrite
//     StreamMend.cpp     streams mended in the copy: /Length, cut ends, failing Flate data (a
//                        changed byte set back, or what inflates compressed again)
//     PageInheritance.cpp  what each page inherited from the nodes above it
//     LostContents.cpp   pages whose content streams were lost, given an empty content
//     LostParts.cpp      where objects were lost: what survives tells, resources built again
//     StandInFonts.cpp   stand-ins for lost fonts, and the objects the job writes of its own
//     PagesFromContent.cpp  pages made of the content streams whose page dictionaries were lost
//   The page order, on a thread beside the copy (PageOrderTask.h): the findings and the index
//   in, read only, through a reader of its own; the order of the pages and the document parts
//   (TreeFindings) out, which the copy takes once every object is copied
//     PageTreeWalk.cpp   the source's own page tree, walked
//     DocumentParts.cpp  the catalog's entries and the document information carried over
//   The output's frame: what was written and the trailer in effect in, the file's bytes out
//     OutputWriter.cpp   header, closing steps, catalog, trailer, tail, numbers
//     XrefWriter.cpp     the cross-reference section
//   JobProgress.cpp    steps, percent and check points
class PDF_Repair {
public:
    PDF_Repair();

    // Repairs the file at source (UTF-8) into settings.strDestFolder (save mode) or a fresh
    // workspace folder (analysis mode). host shows the job's messages, answers the overwrite
    // question and gives the temporary folder and the time; progress (none when null) is told
    // the steps and the percent. The result is Written when the output was written and closed;
    // otherwise it says why not: the source cannot be opened or read (or changed while it was
    // read), the overwrite question is answered No, the output cannot be created, would be the
    // source itself or cannot be written, no page could be recovered, or an end was requested.
    // A message tells the user why, except after No and an end request. The output is written
    // under a temporary name and takes its final name only when it is whole: after any other
    // outcome the final name holds what it held before (an existing file keeps its bytes).
    RepairResult RepairFile(const std::string& source, const JobSettings& settings, EngineHost& host,
                            ProgressTarget* progress);

    // Writes the cross-reference section as entry k = k-th copied object, with the count of
    // copied objects plus 2 and the source's /Size, instead of a table indexed by object
    // number. Off by default.
    void SetClassicXref(bool bClassic) { m_bClassicXref = bClassic; }

    // What the last job recovered: the pages listed in the rebuilt page tree, and the copied
    // streams whose bytes had to be mended so that readers accept them.
    uint64_t PagesListed() const { return m_out.nPagesListed; }
    uint64_t StreamsMended() const { return m_out.nStreamsMended; }
    // Damaged bytes set back to what they were: of those streams, and of object streams.
    uint64_t BytesFoundAgain() const { return m_found.nBytesFoundAgain + m_out.nBytesFoundAgain; }
    // Of the pages listed, those made of content streams whose page dictionaries were lost;
    // and the lost fonts that standard fonts stand in for.
    uint64_t PagesFromContent() const { return m_out.nPagesFromContent; }
    uint64_t FontsReplaced() const { return m_out.nFontsReplaced; }
    // Of the pages listed, those of the source's own page tree whose content was lost: they are
    // kept, empty.
    uint64_t PagesLostContent() const { return m_out.nPagesLostContent; }
    // The source is encrypted, holds object streams, and the job's password (the empty user
    // password when none was given) does not open it: its object streams were copied as they are.
    bool UserPasswordNeeded() const { return m_found.bUserPasswordNeeded; }
    // A password was given for an encrypted source and does not open it.
    bool PasswordRefused() const { return m_found.bPasswordRefused; }
    // Object streams whose objects were left inside them, copied as they are, because the job
    // had already decoded as much as it holds for a source of that size (32 times its size,
    // at least 16 MiB, at most 512 MiB).
    uint64_t ObjectStreamsBeyondLimit() const { return m_found.nStreamsBeyondJobLimit; }
    // The source objects the last job copied into its output (its own catalog and page-tree
    // root not counted).
    uint64_t ObjectsCopied() const { return m_out.xref.size() - m_out.added.nWritten; }
    // The system's error number when the system refused the last job's source or output (to
    // open, read, create, write, sync or rename it), else 0.
    int SystemError() const { return m_nSystemError; }
    // The text of SystemError(), or, when no error number tells why, that the source changed
    // during the job or that the output would have been the source itself; "" when none.
    std::string SystemReason() const;

    // Reads n bytes like a base-10 string-to-long conversion: leading white space, one
    // optional sign, digits up to the first other byte; no digit gives 0, out of range clamps.
    static int32_t ParseDecimal(const uint8_t* bytes, size_t n);
    // One 20-byte cross-reference line: the offset in ten digits and the type. An offset of
    // ten billion or more cannot be written in ten digits; it gives a free entry instead, so
    // the table stays well formed and readers find that object by rebuilding the table.
    static std::string XrefLine(uint64_t offset, char chType);
    // The highest object number readers accept: a number beyond it (or below 1) never names
    // an object the engine writes or lists.
    static constexpr int64_t kHighestObjectNumber = 8388607;
    static bool IsSaneNumber(int64_t number) { return number >= 1 && number <= kHighestObjectNumber; }

private:
#ifdef DOVREL_RECORD_PARSER_PROBE
    // Drives the record parsers one at a time over a source, for the fuzz targets only.
    friend class RecordParserProbe;
#endif

    // RepairFile.cpp
    using Outcome = RepairResult::Outcome;
    void ClearJobState();
    Outcome RunJob(const std::string& sourcePath);
    bool ChooseOutputPath(const std::string& fileName, std::string& outputPath);
    std::optional<Outcome> PrepareOutput(const std::string& outputPath);
    Outcome CloseJob(Outcome outcome);
    // Keeps a written output under its final name, or discards it.
    Outcome CloseOutput(Outcome outcome);
    // Never throws: it is what the job's end falls back on.
    Outcome FailJob(const std::exception* error) noexcept;
    void CheckSourceUnchanged();
    void ShowMessage(const std::string& text, const std::string& reason = "");

    // OutputWriter.cpp
    void WriteHeader();
    void FinishOutput();
    void MakeTrailer();
    void WriteCatalog(const DocumentParts& parts);
    int64_t NewCatalogNumber() const;
    uint64_t NewPagesNumber() const;
    void WriteTrailer(const DocumentParts& parts);
    void WriteTail();
    void WriteNumber(int64_t number);
    TrailerRecord& TrailerInEffect()
    {
        return m_found.trailers.front();
    }

    // XrefWriter.cpp
    void WriteXref();
    void WriteNumberedXref();

    // SourceScan.cpp
    void ScanSource();
    bool RunFirstPositionTests(uint64_t& pos);
    bool RunKeywordTests(uint64_t at, const uint8_t* b, unsigned tests);
    void ScanDecoded(uint64_t from, uint64_t to);
    void TypeLookBack(uint64_t q);
    void ObjectKeyword(uint64_t r);
    bool IsCommentLine(uint64_t lineStart, uint64_t at);
    void OpenObject(uint64_t r, uint64_t start, int64_t number);
    void CloseObject(uint64_t end, uint64_t past);
    void EndUnfinishedObject(uint64_t headerStart);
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
    // ParseDecimal of n bytes of source from offset.
    static int32_t ParseDecimalIn(SourceReader& source, uint64_t offset, uint64_t n);
    int32_t ParseDecimalUntilBlankOrCr(uint64_t offset);
    std::optional<int64_t> NumberOfObjectAt(uint64_t opening, BackwardSearch& lineBreaks);

    // ObjectStreams.cpp
    void NoteStreamKeyword(uint64_t at);
    void RecoverObjectStreams();
    std::vector<MarkedStream> FindMarkedStreams();
    bool ReadMarkedStream(MarkedStream& stream);
    std::optional<std::vector<uint8_t>> ObjectStreamData(const MarkedStream& stream, bool& ended);
    void ExpandObjectStream(const MarkedStream& stream, RecoveredObjects& recovered);
    void TestDecodedObjects(uint64_t from, uint64_t to, RecoveredObjects& recovered);
    uint64_t DecodedRoom() const;
    size_t RecordsNewerThan(uint64_t start) const;

    // SourceEncryption.cpp
    void OpenEncryption(const std::vector<MarkedStream>& streams);
    void OpenSecurity(int32_t number, std::string_view idText);
    void FindLostEncryption();
    void KeepRevisionsOfOneEncryption();
    void MakeNewId(const std::vector<uint8_t>& encryptObject);
    bool DecryptObjectStream(const MarkedStream& stream, std::vector<uint8_t>& data, size_t& size);

    // StreamPlacement.cpp
    void PlaceRecovered(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered);
    void PlaceObjects(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered);
    void PlacePages(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered);
    void PlaceKids(const std::vector<MarkedStream>& streams, const std::vector<RecoveredObjects>& recovered);
    void PlaceTreeRootAndCatalog(const std::vector<MarkedStream>& streams,
                                 const std::vector<RecoveredObjects>& recovered);

    // XrefEvidence.cpp
    struct TableEntry {
        int64_t nNumber;
        uint64_t nOffset;
    };
    void LocateDamagedHeaders();
    std::vector<TableEntry> TableEntriesBefore(uint64_t trailerAt);
    std::optional<uint64_t> DamagedHeaderBody(int64_t number, uint64_t offset);
    // XrefStreams.cpp
    void TakeXrefStreamTrailer(const std::vector<MarkedStream>& streams);

    // TrailerParser.cpp
    void ParseTrailer(uint64_t at);
    uint64_t CountUntilBlankOrCr(uint64_t p, uint64_t limit);
    uint64_t ReadIdArray(uint64_t p);
    uint64_t ReadInlineEncrypt(uint64_t p);

    // ObjectCopy.cpp
    DocumentParts CopyObjects();
    void CopyRange(const ObjectRecord& record, bool bPage, std::vector<uint8_t>& buffer);
    bool CopySmallObject(const ObjectRecord& record, std::vector<uint8_t>& buffer);
    void WriteMendedStream(const ObjectRecord& record, const StreamMend& mend, std::vector<uint8_t>& buffer);
    bool IsSourcePageTreeNode(int64_t number);
    void CopyPage(const ObjectRecord& record, bool found, std::vector<uint8_t>& buffer, std::vector<uint8_t>& bytes,
                  std::string& out, StreamMender& mender);
    bool NothingToInherit(const std::vector<uint8_t>& bytes);
    void AppendWithParentRewrite(const uint8_t* b, size_t n, std::string& out);

    // CatalogChoice.cpp
    bool LeadsToPages(int64_t number);
    bool NamesOtherObject(int64_t number);
    void SettleCatalog();
    std::vector<int64_t> CatalogsOutOfUse();

    // LostContents.cpp
    bool NamesLostContent(const std::vector<uint8_t>& bytes) const;
    void EmptyLostContents(std::vector<uint8_t>& bytes) const;

    // PageInheritance.cpp
    std::string InheritedEntries(int64_t page, const PdfDictionary& dictionary);
    const InheritedValues* ParentValues(int64_t number, const PdfDictionary& dictionary, size_t depth);
    const InheritedValues* NodeValues(int64_t node, size_t depth);
    int64_t KidsHolderOf(int64_t number);
    static std::string MovedStrings(const std::optional<StandardSecurity>& security, int64_t from, int64_t to,
                                    std::string_view text);

    // DocumentParts.cpp
    static int64_t InfoNamedByTrailers(const ScanFindings& found, const ObjectIndex& index);
    bool IsDocumentInformationAt(size_t index, const uint8_t* bytes, size_t n);
    void OpenSecurityForStrings();

    // LostParts.cpp
    bool PartsMayBeLost() const;
    void SurveySurvivors();
    int64_t NewObjectNumber();
    std::optional<PdfDictionary> ValueDictionary(std::string_view raw);
    void LearnResources(const PdfDictionary& resources);
    std::string ResourcesForBarePage(const PdfDictionary& page, StreamMender& mender);
    void SurveyAdmittedPages(const std::vector<int64_t>& order, StreamMender& mender);
    void RecoverLostParts(std::vector<int64_t>& order, StreamMender& mender);
    void WriteAddedObject(int64_t number, const std::string& body);

    // StandInFonts.cpp
    static std::string StandardFontFor(std::string_view baseFont);
    int64_t StandIn(const std::string& font);
    std::string FontEntries(const std::vector<std::string>& names);
    std::string ResourcesText(const ResourceNames& names);
    std::string LostFontName(int64_t number) const;
    void WriteAddedObjects();

    // PagesFromContent.cpp
    static std::vector<int32_t> ContentsOf(const PdfDictionary& page);
    bool DecodedStream(const ObjectRecord& record, StreamMender& mender, StreamSpan& span, std::vector<uint8_t>& data);
    ContentFindings ReadPageContent(const PdfDictionary& page, StreamMender& mender);
    bool PagesWereLost(size_t admitted) const;
    bool IsOrphan(const ObjectRecord& record, size_t index) const;
    std::string RebuiltMediaBox(const ContentFindings& found) const;
    void AddPagesFromContent(std::vector<int64_t>& order, StreamMender& mender);

    // PageTree.cpp
    void WritePagesObject(const std::vector<int64_t>& order);
    void IndexObjects();

    // PageTreeWalk.cpp
    // The page order's thread, beside the copy (PageOrderTask.h).
    class PageOrderTask;
    // Readers of recorded objects, for the copy and the page order alike: they touch only what
    // they are given.
    static bool IsPageTreeNode(const PdfDictionary& dictionary);
    static bool ReadObjectDictionary(const ScanFindings& found, const ObjectIndex& index, int64_t number,
                                     PdfDictionary& dictionary, SourceReader& reader);
    static bool ReadNewestObject(const ScanFindings& found, const ObjectIndex& index, int64_t number,
                                 std::vector<uint8_t>& bytes, SourceReader& reader);
    static bool ReadRecordBytes(const ObjectRecord& record, std::vector<uint8_t>& bytes, SourceReader& reader);
    // The dictionary that follows an object's header line; where its "<<" lies in the bytes.
    static std::optional<size_t> ParseObjectDictionary(const std::vector<uint8_t>& bytes, PdfDictionary& dictionary);

    // JobProgress.cpp
    ProgressTarget* Target() const;
    void BeginStep(int step);
    void ReportPercent(uint64_t done, uint64_t ceiling);
    void CheckPoint();

    // What the running job was given, and what it did so far.
    JobSettings m_settings;
    EngineHost* m_pHost = nullptr;
    ProgressTarget* m_pProgress = nullptr;
    RepairResult m_result;

    // The files of the job.
    SourceFile m_fileSource;
    OutputFile m_fileDest;
    SourceReader m_source{m_fileSource};
    // The page order's own reader, for its thread; it reads the decoded area of m_source.
    SourceReader m_treeSource{m_fileSource};
    // Set when the page order must stop because the copy beside it ended early.
    std::atomic<bool> m_bStopPageOrder{false};
    uint64_t m_nSourceLength = 0;

    // What the scan found, the index Step 2 builds from it (their tables in the job's arena),
    // and what the job wrote so far.
    JobArena m_arena;
    ScanFindings m_found;
    ObjectIndex m_index;
    OutputState m_out;
    // What the copy learned of the source's page tree for the entries pages inherit.
    InheritanceLookups m_inherited;

    // What restoring streams that went through a line-end conversion may still spend.
    RestoreWork m_restoreWork;
    // What finding damaged bytes of Flate data again (object streams, then copied streams) may
    // still spend.
    ByteRestoreWork m_byteRestoreWork;
    // The scan's object state, kept across the whole step.
    int m_bInObject = 0;
    int64_t m_nCurrentNumber = 0;
    uint64_t m_nCurrentStart = 0;
    uint64_t m_nCurrentHeader = 0;
    // Where the bytes of the object recorded last end, its end keyword included.
    uint64_t m_nLastObjectEnd = 0;
    // Where the scan met "trailer" keywords, and whether it met a header it could not read.
    std::vector<uint64_t> m_trailerKeywords;
    bool m_bUnreadHeaderSeen = false;

    // Kept from job to job (SetClassicXref).
    bool m_bClassicXref = false;
    // The overwrite question was answered Yes: the output may replace what holds its name.
    bool m_bReplaceAllowed = false;
    int m_nSystemError = 0;
    // The source changed while the job read it (its size, its modification time or the file
    // its path names).
    bool m_bSourceChanged = false;
    // The output was refused for being the source itself.
    bool m_bOutputIsSource = false;
    int m_nLastPercent = -1;
    // The value the last report was asked for, sent or held back.
    int m_nLastAskedPercent = -1;
    // When the last step or percent went to the progress target (JobClockMs).
    int64_t m_nLastReportMs = 0;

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
