/*
 * Drives one record parser of the engine over a source file made from the fuzzer's bytes, then
 * compares the number of records with the number of calls. Run sets up by hand the source state
 * the parsers read, calls the parser at each match of its keyword, and passes the engine to Check
 * before closing the source.
 */
#include "RecordParserProbe.h"

#include <algorithm>
#include <memory>

#include "ScratchFolder.h"
#include "repair/PDF_Repair.h"

namespace {

constexpr uint64_t kScanStart = 8;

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
    // A new engine for each run starts with no records, which the counts in Check rely on.
    auto engine = std::make_unique<PDF_Repair>();
    if (!engine->m_fileSource.Open(path))
        return "cannot open the source";
    // The file must be open first, since its length sets the bounds of the source that Matches and
    // the parsers read.
    engine->m_source.Begin(engine->m_fileSource.Length());
    engine->m_nSourceLength = engine->m_source.Length();

    const std::string keyword = Keyword(parser);
    size_t calls = 0;
    for (uint64_t at = kScanStart; at < size; ++at) {
        if (!engine->m_source.Matches(at, keyword))
            continue;
        ++calls;
        if (parser == Parser::Page)
            engine->TypeLookBack(at);
        else if (parser == Parser::Catalog)
            engine->RecordCatalog(at);
        else if (parser == Parser::Trailer)
            engine->ParseTrailer(at);
        else if (engine->ParseKids(at))
            break;
    }
    std::string fault = Check(parser, *engine, data, size, calls);
    engine->m_source.Finish();
    engine->m_fileSource.Close();
    return fault;
}

std::string RecordParserProbe::Check(Parser parser, const PDF_Repair& engine, const uint8_t* data, size_t size,
                                     size_t calls)
{
    switch (parser) {
    case Parser::Page:
        // Only an upper bound, as a keyword need not yield a page; trailers below must match their
        // calls exactly.
        if (engine.m_found.pages.size() > calls)
            return "more pages than /Page keywords";
        break;
    case Parser::Catalog:
        break;
    case Parser::Trailer:
        if (engine.m_found.trailers.size() != calls)
            return "not one trailer record per trailer keyword";
        if (engine.m_found.nIdLength > engine.m_found.idText.size())
            return "the /ID text overruns its buffer";
        break;
    case Parser::Kids: {
        // Each reference ends at an R; an array cut off by the end adds one more.
        size_t references = static_cast<size_t>(std::count(data, data + size, 'R'));
        // With one call on "Kids [1 0 R 2 0 R" the limit is 2 + 1 = 3 references.
        if (engine.m_found.kids.size() > references + calls)
            return "more /Kids references than R bytes";
        break;
    }
    }
    return "";
}
