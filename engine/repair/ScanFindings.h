#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/JobArena.h"
#include "core/StandardSecurity.h"

// One object found by the scan: its number and its bytes, from the first byte of its header
// line up to (not including) the e of the endobj that closes it. An object recovered from an
// object stream has its bytes in the decoded area (SourceReader::kDecodedBase on), written
// there as "<number> 0 obj\n" and the object's bytes, and stands in the list where its
// container stood.
struct ObjectRecord {
    int64_t nNumber;
    uint64_t nStart;
    uint64_t nEnd;
};

// The object number of a page dictionary.
struct PageRecord {
    int64_t nNumber;
};

// One object number read from a /Kids array, and the number of the object that holds the
// array (0 when the array stands in no object).
struct KidRecord {
    int64_t nNumber;
    int64_t nHolder;
};

// The values of one source trailer, or of the trailer the writers make up.
struct TrailerRecord {
    int32_t nSize;
    int32_t nRoot;
    int32_t nEncrypt;
    int32_t nInfo;
};

// Where the scan met "/ObjStm" or "/XRef" inside an object, whose dictionary may make it an
// object stream or a cross-reference stream: the object's header (the space of its " 0 obj"),
// header line and number, and how far the record lists had grown there (what an object stream
// holds counts as found at that point).
// Where a revision ends: a trailer or cross-reference stream that names a /Root, and whether it
// names an /Encrypt.
struct RevisionEnd {
    uint64_t nOffset;
    bool bEncrypted;
};

// The lists the scan makes by the million, in the job's arena.
using ObjectRecords = std::deque<ObjectRecord, JobAllocator<ObjectRecord>>;
using KidRecords = std::deque<KidRecord, JobAllocator<KidRecord>>;

struct StreamMark {
    uint64_t nKeyword;
    uint64_t nHeader;
    uint64_t nLineStart;
    int64_t nNumber;
    size_t nPages;
    size_t nKids;
    int32_t nTreeRoot;
    int32_t nCatalog;
};

// What Step 1 found in the source. The keyword scan (KeywordScan: SourceScan, RecordParsers,
// TrailerParser) fills it; the object streams (ObjectStreams, StreamPlacement, XrefStreams,
// SourceEncryption) add what they hold and open the source's encryption. From Step 2 on it is
// read only, by the copy and by the page order beside it, except that the writers settle the
// trailer in effect (the head of trailers) before the copy starts and its /Root once the copy
// has ended.
struct ScanFindings {
    ScanFindings() = default;
    // The records in arena's memory.
    explicit ScanFindings(JobArena* arena)
        : objects(JobAllocator<ObjectRecord>(arena)), kids(JobAllocator<KidRecord>(arena))
    {
    }

    ObjectRecords objects;              // newest first
    std::vector<PageRecord> pages;      // in the order found
    KidRecords kids;                    // newest first
    std::deque<TrailerRecord> trailers; // newest first; the head is in effect
    // Where the source holds "endstream", in file order; whole only when the scan reached the end.
    std::vector<uint64_t> endstreams;
    bool bEndstreamsWhole = false;
    // Where the scan met "trailer" keywords, and whether it met a header it could not read.
    std::vector<uint64_t> trailerKeywords;
    bool bUnreadHeaderSeen = false;

    int32_t nTreeRootObject = 0;
    int32_t nCatalogObject = 0;
    // The revisions' ends, in the order found (trailers first, then cross-reference streams).
    std::vector<RevisionEnd> revisionEnds;
    // Every number a "Catalog" was tied to, in file order (nCatalogObject is the last).
    std::vector<int32_t> catalogs;
    int32_t nEncryptObject = 0;
    bool bEncrypt = false;
    bool bId = false;
    bool bTrailerIncomplete = false;
    std::array<uint8_t, 1024> idText{};
    size_t nIdLength = 0;

    // Objects that may be object streams or cross-reference streams, in file order, and how
    // many objects the object streams gave so far.
    std::vector<StreamMark> streamMarks;
    uint64_t nContainedObjects = 0;
    // Object streams left as they are because the job had decoded as much as it may hold.
    uint64_t nStreamsBeyondJobLimit = 0;
    // Damaged bytes of object streams set back to their original values.
    uint64_t nBytesFoundAgain = 0;
    // The security handler that opened an encrypted source with the empty user password or the
    // job's password, or the finding that it needs another one.
    std::optional<StandardSecurity> security;
    bool bUserPasswordNeeded = false;
    // A password was given and opens neither as the user's nor as the owner's.
    bool bPasswordRefused = false;
    // The security handler was asked for already (it may still be absent).
    bool bSecurityTried = false;
    // An /Encrypt dictionary written inside the trailer, as its text.
    std::string inlineEncrypt;
    // The trailer is lost, the file's key was made with its /ID (revisions 2 to 4), and its
    // streams are coded with that key: no page's content can be read.
    bool bKeyLostWithTrailer = false;
};
