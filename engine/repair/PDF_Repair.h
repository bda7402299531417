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

#include "core/FlateByteRestore.h"
#include "core/JobArena.h"
#include "core/LineEndRestore.h"
#include "core/OutputFile.h"
#include "core/PdfDictionary.h"
#include "core/PdfSyntax.h"
#include "core/SourceFile.h"
#include "core/SourceReader.h"
#include "core/StandardSecurity.h"
#include "repair/AddedParts.h"
#include "repair/JobContext.h"
#include "repair/ObjectIndex.h"
#include "repair/ObjectNumbers.h"
#include "repair/OutputState.h"
#include "repair/PageInheritance.h"
#include "repair/RecordReaders.h"
#include "repair/RepairJob.h"
#include "repair/ScanFindings.h"
#include "repair/pageorder/TreeFindings.h"
#include "repair/scan/KeywordScan.h"

struct EngineHost;
struct ProgressTarget;

struct MarkedStream;
struct RecoveredObjects;
struct StreamMend;
struct StreamSpan;
class StreamMender;

// The repair engine: turns one damaged PDF file into a rebuilt one without trusting its
// cross-reference table. One call of RepairFile is one job. Its state is split by stage: each
// stage fills a part of its own and hands it on, and the later stages only read it.
//   RepairFile.cpp     the job: open, output path, overwrite question, the stages in order
//                      (RunJob), closing; each job starts from empty parts
//   Step 1, the scan: the source in, what it found out (m_found, ScanFindings.h)
//     scan/KeywordScan.h  the keyword scan, a class of its own (SourceScan.cpp; RecordParsers.cpp:
//                        pages, catalog, /Kids, decimal numbers; TrailerParser.cpp: source
//                        trailers and their /ID)
//     XrefEvidence.cpp   after the scan: objects whose headers have a damaged number, where the
//                        source's cross-reference tables say they lie
//     ObjectStreams.cpp  after the scan: the objects inside the marked object streams, added
//                        to the findings
//     StreamPlacement.cpp  where those objects go in the record lists
//     XrefStreams.cpp    cross-reference stream dictionaries as trailers
//     SourceEncryption.cpp  the file key of an encrypted source, for its object streams; its
//                        security dictionary found among the objects when the trailer is lost;
//                        the objects of revisions whose encryption the newest does not share left out
//   Step 2, the index and the copy: the findings in; the index by number (m_index,
//   ObjectIndex.h) and what was written (m_out, OutputState.h) out
//     PageTree.cpp       the index, built before the copy; the new page-tree root
//     CatalogChoice.cpp  the catalog in use: the named one that leads to pages; the others left out
//     ObjectCopy.cpp     the object copy with the /Parent rewrite
//     StreamMend.cpp     streams mended in the copy: /Length, cut ends, failing Flate data (a
//                        changed byte set back, or what inflates compressed again)
//     PageInheritance.cpp  what each page inherited from the nodes above it
//     LostContents.cpp   pages whose content streams were lost, given an empty content
//     LostParts.cpp      where objects were lost: what survives tells, resources built again
//     StandInFonts.cpp   stand-ins for lost fonts, and the objects the job writes of its own
//     PagesFromContent.cpp  pages made of the content streams whose page dictionaries were lost
//     DocumentInformation.cpp  document information no trailer names, found among the copied objects
//     RecordReaders.cpp  readers of recorded objects, shared with the page order
//   The page order, on a thread beside the copy (pageorder/PageOrderStage.h, a class of its own):
//   the findings and the index in, read only, through a reader of its own; the order of the
//   pages and the document parts (TreeFindings) out, which the copy takes once every object is
//   copied
//   The output's frame: what was written and the trailer in effect in, the file's bytes out
//     OutputWriter.cpp   header, the trailer settled before the copy, catalog, trailer, tail,
//                        numbers
//     XrefWriter.cpp     the cross-reference section
//   JobContext.cpp     what the stages share (JobContext.h): the source as read, steps, percent
//                      and check points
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
    // The copied objects whose broken dictionaries were written back well formed.
    uint64_t DictionariesMended() const { return m_out.nDictionariesMended; }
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

private:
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
    // The output's path and SystemReason(), for the notices about the output.
    std::string OutputReason() const;

    // OutputWriter.cpp
    void WriteHeader();
    void SettleTrailer();
    void WriteOutput(const DocumentParts& parts);
    void MakeTrailer();
    void WriteCatalog(const DocumentParts& parts);
    int64_t NewCatalogNumber() const;
    uint64_t NewPagesNumber() const;
    void WriteTrailer(const DocumentParts& parts);
    void WriteTail();
    void WriteNumber(int64_t number);
    TrailerRecord& TrailerInEffect() { return m_found.trailers.front(); }

    // XrefWriter.cpp
    void WriteXref();
    void WriteNumberedXref();

    // ObjectStreams.cpp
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
    void OpenSecurityForStrings();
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
    void DropCopiesATableSupersedes();
    std::vector<TableEntry> TableEntriesBefore(uint64_t trailerAt);
    std::optional<uint64_t> DamagedHeaderBody(int64_t number, uint64_t offset);
    // XrefStreams.cpp
    void TakeXrefStreamTrailer(const std::vector<MarkedStream>& streams);

    // ObjectCopy.cpp
    DocumentParts CopyObjects();
    void CopyRange(const ObjectRecord& record, bool bPage, std::vector<uint8_t>& buffer);
    bool CopySmallObject(const ObjectRecord& record, std::vector<uint8_t>& buffer);
    bool CopyMendedDictionary(const ObjectRecord& record, std::vector<uint8_t>& buffer);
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

    // DocumentInformation.cpp
    bool IsDocumentInformationAt(size_t index, const uint8_t* bytes, size_t n);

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

    // JobContext.cpp
    void BeginStep(int step);
    void ReportPercent(uint64_t done, uint64_t ceiling);
    void CheckPoint();

    // What the running job was given, and what it did so far.
    JobSettings m_settings;
    EngineHost* m_pHost = nullptr;
    // The source of the running job, as its caller named it.
    std::string m_strSourcePath;
    ProgressTarget* m_pProgress = nullptr;
    RepairResult m_result;

    // The files of the job.
    SourceFile m_fileSource;
    OutputFile m_fileDest;
    SourceReader m_source{m_fileSource};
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
    // What the stages of the running job share: the source as read, progress, check points.
    std::optional<JobContext> m_job;
    // The keyword scan of the running job; the object streams' objects are tested by it too.
    std::optional<KeywordScan> m_scan;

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
};
