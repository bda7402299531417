#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/PdfLexer.h"
#include "repair/ObjectStreams.h"
#include "repair/PDF_Repair.h"

// The source's classic cross-reference tables, taken as evidence, never as the truth: an entry
// whose offset holds a header that names its object confirms what the scan found; an entry
// whose offset holds a header with one damaged number still tells where that object lies.

namespace {

// "startxref" is looked for this far after a "trailer".
constexpr uint64_t kStartxrefWithin = 64 * 1024;
// A table is read up to this long: a million entries and their subsection lines.
constexpr uint64_t kMaxTable = 24 * 1024 * 1024;
// An object located by a table is taken up to this long.
constexpr uint64_t kMaxLocated = 16 * 1024 * 1024;
// An object's header is read up to this long.
constexpr size_t kHeaderBytes = 64;
// Offsets and object numbers in a table are written with at most this many digits.
constexpr uint64_t kMaxTableDigits = 10;

bool IsDigits(std::string_view word)
{
    return !word.empty()
           && std::all_of(word.begin(), word.end(), [](char c) { return IsDigit(static_cast<uint8_t>(c)); });
}

uint64_t ValueOf(std::string_view word)
{
    return ReadDecimal(word, 0, {.maxDigits = kMaxTableDigits}).value;
}

// The words of a byte range, one at a time; "" for any other token and at the end.
class Words {
public:
    Words(const uint8_t* bytes, size_t n) : m_bytes(bytes), m_lexer(bytes, n) {}
    std::string_view Next()
    {
        size_t begin = 0;
        if (m_lexer.Next(begin) != PdfToken::Word)
            return {};
        return std::string_view(reinterpret_cast<const char*>(m_bytes) + begin, m_lexer.Pos() - begin);
    }
    size_t Pos() const { return m_lexer.Pos(); }

private:
    const uint8_t* m_bytes;
    PdfLexer m_lexer;
};

} // namespace

std::vector<PDF_Repair::TableEntry> PDF_Repair::TableEntriesBefore(uint64_t trailerAt)
{
    const uint64_t searchEnd = std::min(m_nSourceLength, trailerAt + kStartxrefWithin);
    const uint64_t keyword = m_source.Find(trailerAt, searchEnd, "startxref");
    if (keyword == searchEnd)
        return {};
    auto byteAt = [this](uint64_t o) { return m_source.At(o); };
    uint64_t p = keyword + std::string_view("startxref").size();
    while (p < m_nSourceLength && IsPdfWhiteSpace(m_source.At(p)))
        ++p;
    const DecimalRun table = ReadDecimal(byteAt, p, m_nSourceLength, {.maxDigits = 20});
    if (table.end == p || table.value >= trailerAt || trailerAt - table.value > kMaxTable
        || !m_source.Matches(table.value, "xref"))
        return {};

    std::vector<uint8_t> bytes(static_cast<size_t>(trailerAt - table.value));
    m_source.Read(table.value, bytes.data(), bytes.size());
    Words words(bytes.data(), bytes.size());
    std::vector<TableEntry> entries;
    if (words.Next() != "xref")
        return entries;
    for (;;) {
        const std::string_view first = words.Next();
        const std::string_view count = words.Next();
        if (!IsDigits(first) || !IsDigits(count))
            return entries;
        const uint64_t number = ValueOf(first);
        for (uint64_t k = 0; k < ValueOf(count); ++k) {
            const std::string_view offset = words.Next();
            const std::string_view generation = words.Next();
            const std::string_view type = words.Next();
            if (!IsDigits(offset) || !IsDigits(generation) || (type != "n" && type != "f"))
                return entries;
            if (type == "n" && ValueOf(generation) == 0 && IsSaneNumber(static_cast<int64_t>(number + k)))
                entries.push_back(TableEntry{static_cast<int64_t>(number + k), ValueOf(offset)});
        }
    }
}

// Where the body of object `number` begins when the header at offset holds one damaged number
// (the other one right, and the keyword obj whole); nothing when the header reads whole, or too
// little of it is right.
std::optional<uint64_t> PDF_Repair::DamagedHeaderBody(int64_t number, uint64_t offset)
{
    uint8_t head[kHeaderBytes];
    m_source.Read(offset, head, sizeof head);
    Words words(head, sizeof head);
    const std::string_view numberWord = words.Next();
    const std::string_view generationWord = words.Next();
    if (words.Next() != "obj")
        return std::nullopt;
    // A header that reads whole names its own object, whatever the entry says.
    const bool numberDamaged = !IsDigits(numberWord) && generationWord == "0";
    const bool generationDamaged =
        IsDigits(numberWord) && ValueOf(numberWord) == static_cast<uint64_t>(number) && !IsDigits(generationWord);
    if (!numberDamaged && !generationDamaged)
        return std::nullopt;
    return offset + words.Pos();
}

// After the scan, when it met a header it could not read: the objects the tables locate at such
// headers are taken into the decoded area under the numbers the tables give, where they stood
// in the file, and the record tests run over them. A header read as number 0 there gives way.
void PDF_Repair::LocateDamagedHeaders()
{
    if (!m_found.bUnreadHeaderSeen)
        return;
    std::vector<bool> recorded(static_cast<size_t>(kHighestObjectNumber) + 1, false);
    for (const ObjectRecord& record : m_found.objects) {
        if (IsSaneNumber(record.nNumber))
            recorded[static_cast<size_t>(record.nNumber)] = true;
    }
    struct Located {
        uint64_t nOffset;
        ObjectRecord record;
    };
    std::vector<Located> located;
    std::string text;
    if (m_source.DecodedEnd() == SourceReader::kDecodedBase)
        text += kDecodedAreaStart;
    const uint64_t base = m_source.DecodedEnd();
    for (uint64_t trailer : m_found.trailerKeywords) {
        for (const TableEntry& entry : TableEntriesBefore(trailer)) {
            CheckPoint();
            if (recorded[static_cast<size_t>(entry.nNumber)] || entry.nOffset >= m_nSourceLength)
                continue;
            const std::optional<uint64_t> body = DamagedHeaderBody(entry.nNumber, entry.nOffset);
            if (!body)
                continue;
            const uint64_t searchEnd = std::min(m_nSourceLength, *body + kMaxLocated);
            const uint64_t end = m_source.Find(*body, searchEnd, "endobj");
            if (end == searchEnd)
                continue;
            recorded[static_cast<size_t>(entry.nNumber)] = true;
            const uint64_t start = base + text.size();
            text += FormatDecimal(static_cast<uint64_t>(entry.nNumber));
            text += " 0 obj";
            const size_t bodyAt = text.size();
            text.resize(bodyAt + static_cast<size_t>(end - *body));
            m_source.Read(*body, reinterpret_cast<uint8_t*>(text.data() + bodyAt), static_cast<size_t>(end - *body));
            if (IsPdfRegular(static_cast<uint8_t>(text.back())))
                text += '\n';
            located.push_back(Located{entry.nOffset, ObjectRecord{entry.nNumber, start, base + text.size()}});
            text += "endobj\n";
        }
    }
    if (located.empty())
        return;
    m_source.AppendDecoded(reinterpret_cast<const uint8_t*>(text.data()), text.size());

    // The records are newest first: each located object goes where its header stood.
    std::sort(located.begin(), located.end(), [](const Located& a, const Located& b) { return a.nOffset > b.nOffset; });
    ObjectRecords merged(m_found.objects.get_allocator());
    size_t next = 0;
    for (const ObjectRecord& record : m_found.objects) {
        while (next < located.size() && located[next].nOffset >= record.nEnd)
            merged.push_back(located[next++].record);
        if (next < located.size() && record.nNumber == 0 && record.nStart <= located[next].nOffset
            && located[next].nOffset < record.nEnd) {
            merged.push_back(located[next++].record);
            continue;
        }
        merged.push_back(record);
    }
    for (; next < located.size(); ++next)
        merged.push_back(located[next].record);
    m_found.objects = std::move(merged);
    m_scan->ScanDecoded(base, m_source.DecodedEnd());
}

// A number the source holds twice is taken newest by place in the file. Where a table written
// after every copy names an earlier copy, the copies after that one were superseded when the
// table was written (a file whose writer put the current version first, as our own outputs
// do): readers never see them, and taken as newest they would replace the current version.
// They are dropped. Only numbers whose copies all stand in the source's own bytes count.
void PDF_Repair::DropCopiesATableSupersedes()
{
    if (m_found.trailerKeywords.empty())
        return;
    struct Repeated {
        uint64_t nNewestEnd = 0;
        uint64_t nNamed = 0;  // the offset the deciding table gives, or 0
        bool bHeaded = false; // a copy's header begins there
        bool bReached = false;
    };
    std::unordered_map<int64_t, Repeated> repeated;
    {
        std::vector<bool> seen(static_cast<size_t>(kHighestObjectNumber) + 1, false);
        std::vector<bool> inStream(seen.size(), false);
        for (const ObjectRecord& record : m_found.objects) {
            if (!IsSaneNumber(record.nNumber))
                continue;
            const size_t n = static_cast<size_t>(record.nNumber);
            if (record.nStart >= SourceReader::kDecodedBase)
                inStream[n] = true;
            else if (seen[n])
                repeated.try_emplace(record.nNumber);
            seen[n] = true;
        }
        std::erase_if(repeated, [&inStream](const auto& item) { return inStream[static_cast<size_t>(item.first)]; });
    }
    if (repeated.empty())
        return;
    for (const ObjectRecord& record : m_found.objects) {
        const auto it = repeated.find(record.nNumber);
        if (it != repeated.end() && it->second.nNewestEnd == 0)
            it->second.nNewestEnd = record.nEnd;
    }
    // The deciding table is the last one written after the newest copy that lists the number.
    for (auto trailer = m_found.trailerKeywords.rbegin(); trailer != m_found.trailerKeywords.rend(); ++trailer) {
        for (const TableEntry& entry : TableEntriesBefore(*trailer)) {
            CheckPoint();
            const auto it = repeated.find(entry.nNumber);
            if (it != repeated.end() && it->second.nNamed == 0 && it->second.nNewestEnd <= *trailer)
                it->second.nNamed = entry.nOffset;
        }
    }
    // A copy is named when its header begins at the offset, after nothing but white space.
    auto named = [this](const ObjectRecord& record, const Repeated& copies) {
        if (copies.nNamed < record.nStart || copies.nNamed >= record.nEnd)
            return false;
        for (uint64_t p = record.nStart; p < copies.nNamed; ++p) {
            if (!IsPdfWhiteSpace(m_source.At(p)))
                return false;
        }
        return true;
    };
    bool anyHeaded = false;
    for (const ObjectRecord& record : m_found.objects) {
        const auto it = repeated.find(record.nNumber);
        if (it != repeated.end() && named(record, it->second))
            anyHeaded = it->second.bHeaded = true;
    }
    if (!anyHeaded)
        return;
    // Newest first: the copies met before the named one are the superseded ones.
    ObjectRecords kept(m_found.objects.get_allocator());
    for (const ObjectRecord& record : m_found.objects) {
        const auto it = repeated.find(record.nNumber);
        if (it == repeated.end() || !it->second.bHeaded || it->second.bReached)
            kept.push_back(record);
        else if (named(record, it->second)) {
            it->second.bReached = true;
            kept.push_back(record);
        }
    }
    m_found.objects = std::move(kept);
}
