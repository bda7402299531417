/*
 * Each input is written to a scratch file and read back through a SourceReader, and the chosen
 * parser is called at each match of its keyword. All calls of a run add to one ScanFindings. Check
 * then holds the records in it against the number of calls, and its text is the result of the run.
 */
#include "RecordParserProbe.h"

#include <algorithm>

#include "ScratchFolder.h"
#include "core/SourceFile.h"
#include "core/SourceReader.h"
#include "repair/JobContext.h"
#include "repair/scan/KeywordScan.h"

namespace {

constexpr uint64_t kScanStart = 8;

// Only the page keyword includes its slash, so that parser is handed the slash's offset and the
// others the offset of their word's first letter.
const char* Keyword(RecordParserProbe::Parser parser)
{
    switch (parser) {
    case RecordParserProbe::Parser::Page:
        return "/Page";
    case RecordParserProbe::Parser::Catalog:
        return "Catalog";
    case RecordParserProbe::Parser::Trailer:
        return "trailer";
    case RecordParserProbe::Parser::Kids:
        return "Kids";
    }
    return "";
}

} // namespace

std::string RecordParserProbe::Run(Parser parser, const uint8_t* data, size_t size)
{
    const std::string path = ScratchFolder::Get().Path("parser-source.pdf");
    if (!WriteWholeFile(path, data, size))
        return "cannot write the source";
    SourceFile file;
    if (!file.Open(path))
        return "cannot open the source";
    SourceReader source(file);
    source.Begin(file.Length());
    ScanFindings found;
    JobContext job(source, nullptr, false, StopRequests{});
    KeywordScan scan(job, found);

    const std::string keyword = Keyword(parser);
    size_t calls = 0;
    for (uint64_t at = kScanStart; at < size; ++at) {
        if (!source.Matches(at, keyword))
            continue;
        // Counted before the call, so a /Kids call that ends the loop is included in what Check
        // gets.
        ++calls;
        if (parser == Parser::Page)
            scan.TypeLookBack(at);
        else if (parser == Parser::Catalog)
            scan.RecordCatalog(at);
        else if (parser == Parser::Trailer)
            scan.ParseTrailer(at);
        else if (scan.ParseKids(at))
            break;
    }
    std::string fault = Check(parser, found, data, size, calls);
    source.Finish();
    file.Close();
    return fault;
}

std::string RecordParserProbe::Check(Parser parser, const ScanFindings& found, const uint8_t* data, size_t size,
                                     size_t calls)
{
    switch (parser) {
    case Parser::Page:
        // An upper bound only: a keyword may yield no page, but never two.
        if (found.pages.size() > calls)
            return "more pages than /Page keywords";
        break;
    case Parser::Catalog:
        break;
    case Parser::Trailer:
        if (found.trailers.size() != calls)
            return "not one trailer record per trailer keyword";
        if (found.nIdLength > found.idText.size())
            return "the /ID text overruns its buffer";
        break;
    case Parser::Kids: {
        // Each reference ends at an R; an array cut off by the end adds one more.
        size_t references = static_cast<size_t>(std::count(data, data + size, 'R'));
        // For example, "Kids [3 0 R 4 0" has one R and one call, so two references pass and three
        // fail.
        if (found.kids.size() > references + calls)
            return "more /Kids references than R bytes";
        break;
    }
    }
    return "";
}
