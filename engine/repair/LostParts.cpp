#include <algorithm>
#include <string_view>

#include "core/PdfDictionary.h"
#include "core/PdfLexer.h"
#include "repair/PDF_Repair.h"

namespace {

// What is read of an object first, to tell a stream's dictionary from its data.
constexpr size_t kFirstBytes = 4096;
constexpr size_t kSurveyCheckStride = 4096;

// Calls take(number) for each reference "number generation R" among the tokens of text, but
// those of a /Contents value: what it names is no reference that keeps a stream from being a page.
template <typename Take> void ForEachReference(std::string_view text, Take take)
{
    PdfLexer lexer(text);
    size_t begin = 0;
    // The last two words, when they were whole numbers (`run` of them, up to 2).
    std::string_view number;
    std::string_view generation;
    int run = 0;
    for (PdfToken token = lexer.Next(begin); token != PdfToken::End; token = lexer.Next(begin)) {
        const std::string_view word = text.substr(begin, lexer.Pos() - begin);
        if (token == PdfToken::Name && word == "/Contents") {
            size_t end = 0;
            lexer.Value(begin, end);
            run = 0;
        } else if (token == PdfToken::Word && word == "R" && run == 2) {
            take(PDF_Repair::ParseDecimal(reinterpret_cast<const uint8_t*>(number.data()), number.size()));
            run = 0;
        } else if (token == PdfToken::Word
                   && std::all_of(word.begin(), word.end(), [](char c) { return IsDigit(static_cast<uint8_t>(c)); })) {
            number = generation;
            generation = word;
            run = std::min(run + 1, 2);
        } else {
            run = 0;
        }
    }
}

} // namespace

// Whether the source may have lost objects: its trailer was lost or incomplete, or it names
// more objects than were found.
bool PDF_Repair::PartsMayBeLost() const
{
    if (m_out.added.bTrailerLost)
        return true;
    uint64_t distinct = 0;
    for (size_t i = 0; i < m_index.recordsByNumber.size(); ++i) {
        if (IsSaneNumber(m_index.recordsByNumber[i].nNumber)
            && (i == 0 || m_index.recordsByNumber[i].nNumber != m_index.recordsByNumber[i - 1].nNumber))
            ++distinct;
    }
    const int32_t size = m_found.trailers.front().nSize;
    return size > 0 && distinct + 1 < static_cast<uint64_t>(size);
}

// One pass over the surviving objects: what they refer to, what their resource dictionaries
// call each object, and what a surviving page-tree root tells of the document's pages.
void PDF_Repair::SurveySurvivors()
{
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < m_found.objects.size(); ++index) {
        const ObjectRecord& record = m_found.objects[index];
        if (index % kSurveyCheckStride == 0)
            CheckPoint();
        if (record.nEnd <= record.nStart)
            continue;
        const uint64_t size = record.nEnd - record.nStart;
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, kFirstBytes)));
        m_source.Read(record.nStart, bytes.data(), bytes.size());
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        size_t stream = text.find("stream");
        if (stream == std::string_view::npos && size > bytes.size()) {
            if (!ReadRecordBytes(record, bytes, m_source))
                continue;
            text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            stream = text.find("stream");
        }
        text = text.substr(0, stream);
        ForEachReference(text, [this](int64_t number) {
            if (!IsSaneNumber(number))
                return;
            if (m_out.added.referenced.size() <= static_cast<size_t>(number))
                m_out.added.referenced.resize(static_cast<size_t>(number) + 1);
            m_out.added.referenced[static_cast<size_t>(number)] = true;
            m_out.added.nHighestReferenced = std::max(m_out.added.nHighestReferenced, number);
        });
        const bool resources =
            text.find("/Font") != std::string_view::npos || text.find("/XObject") != std::string_view::npos;
        const bool node = text.find("/Count") != std::string_view::npos;
        const bool descriptor = text.find("/FontName") != std::string_view::npos;
        PdfDictionary dictionary;
        if ((!resources && !node && !descriptor) || !ParseObjectDictionary(bytes, dictionary))
            continue;
        if (std::optional<std::string> name = dictionary.Name("FontName"); descriptor && name)
            m_out.added.descriptorNames.emplace(record.nNumber, *name);
        // An older version of a node counts pages that an update took out.
        auto [first, last] = m_index.RecordsOfNumber(record.nNumber);
        if (node && IsPageTreeNode(dictionary) && m_index.recordsByNumber[first].nIndex == index) {
            if (!dictionary.Raw("Parent"))
                m_out.added.nRootCount = std::max(m_out.added.nRootCount, dictionary.Integer("Count").value_or(0));
            if (std::optional<std::string_view> box = dictionary.Raw("MediaBox");
                box && m_out.added.nodeMediaBox.empty())
                m_out.added.nodeMediaBox = std::string(*box);
        }
        if (!resources)
            continue;
        if (std::optional<PdfDictionary> inner = dictionary.Dictionary("Resources"))
            LearnResources(*inner);
        else if (!dictionary.Raw("Type"))
            LearnResources(dictionary);
    }
}

// A number no object of the source has or is named by: above every number found or referred
// to, and above the new page-tree root and catalog. 0 when none is left below readers' limit.
int64_t PDF_Repair::NewObjectNumber()
{
    if (m_out.added.nNextNumber == 0) {
        const int64_t ours = std::max(static_cast<int64_t>(m_out.nPagesObject), NewCatalogNumber());
        m_out.added.nNextNumber = std::max(ours, m_out.added.nHighestReferenced) + 1;
    }
    if (m_out.added.nNextNumber > kHighestObjectNumber)
        return 0;
    return m_out.added.nNextNumber++;
}

// The dictionary a resource value stands for: written in place, or the recorded object it
// names.
std::optional<PdfDictionary> PDF_Repair::ValueDictionary(std::string_view raw)
{
    PdfDictionary dictionary;
    size_t end = 0;
    if (raw.starts_with("<<")) {
        if (dictionary.Parse(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), end))
            return dictionary;
        return std::nullopt;
    }
    std::optional<int32_t> number = ReferenceNumber(raw);
    if (number && ReadObjectDictionary(m_found, m_index, *number, dictionary, m_source))
        return dictionary;
    return std::nullopt;
}

// Notes what a resource dictionary calls each object; a font it names that was lost gets a
// stand-in under its own number.
void PDF_Repair::LearnResources(const PdfDictionary& resources)
{
    for (size_t kind = 0; kind < kResourceKinds; ++kind) {
        std::optional<std::string_view> raw = resources.Raw(ResourceKey(static_cast<ResourceKind>(kind)));
        std::optional<PdfDictionary> named = raw ? ValueDictionary(*raw) : std::nullopt;
        if (!named)
            continue;
        for (const PdfDictionary::RawEntry& entry : named->Entries()) {
            std::optional<int32_t> number = named->Reference(entry.key);
            if (!number || !IsSaneNumber(*number))
                continue;
            const bool font = kind == static_cast<size_t>(ResourceKind::Font);
            if (!m_index.IsRecorded(*number)) {
                if (!font)
                    continue;
                m_out.added.lostFonts.insert(*number);
            }
            m_out.added.known[kind].emplace(std::string(entry.key), *number);
        }
    }
}

// For a page that has no resources at all, neither its own nor inherited, whose content names
// some: "/Resources N 0 R", N to be built from those names; else "".
std::string PDF_Repair::ResourcesForBarePage(const PdfDictionary& page, StreamMender& mender)
{
    if (!m_out.added.bActive)
        return {};
    const ContentFindings content = ReadPageContent(page, mender);
    if (std::all_of(content.names.begin(), content.names.end(), [](const auto& names) { return names.empty(); }))
        return {};
    const int64_t number = NewObjectNumber();
    if (number == 0)
        return {};
    m_out.added.resources[number] = content.names;
    return "/Resources " + FormatDecimal(static_cast<uint64_t>(number)) + " 0 R";
}

// What the admitted pages tell: the streams they name, the media boxes they use, their
// resources (those lost are built again from the names their content uses).
void PDF_Repair::SurveyAdmittedPages(const std::vector<int64_t>& order, StreamMender& mender)
{
    for (int64_t number : order) {
        CheckPoint();
        PdfDictionary page;
        if (!ReadObjectDictionary(m_found, m_index, number, page, m_source))
            continue;
        for (int32_t content : ContentsOf(page))
            m_out.added.namedContents.insert(content);
        const InheritedValues* inherited = nullptr;
        auto value = [&](size_t index, std::string_view key) -> std::optional<std::string> {
            if (std::optional<std::string_view> own = page.Raw(key))
                return std::string(*own);
            if (!inherited)
                inherited = ParentValues(number, page, 0);
            if (inherited && (*inherited)[index])
                return (*inherited)[index]->text;
            return std::nullopt;
        };
        if (std::optional<std::string> box = value(1, "MediaBox")) {
            auto known = std::find_if(m_out.added.mediaBoxes.begin(), m_out.added.mediaBoxes.end(),
                                      [&](const auto& entry) { return entry.first == *box; });
            if (known == m_out.added.mediaBoxes.end())
                m_out.added.mediaBoxes.emplace_back(*box, 1);
            else
                ++known->second;
        }
        std::optional<std::string> resources = value(0, "Resources");
        if (!resources)
            continue;
        // Lost fonts of surviving resources were found with the survivors.
        std::optional<int32_t> shared = ReferenceNumber(*resources);
        if (shared && IsSaneNumber(*shared) && !m_index.IsRecorded(*shared)) {
            MergeNames(m_out.added.resources[*shared], ReadPageContent(page, mender).names);
            continue;
        }
        std::optional<PdfDictionary> dictionary = ValueDictionary(*resources);
        if (!dictionary)
            continue;
        // A font dictionary that was lost is built from the names the content uses.
        std::optional<std::string_view> fontsValue = dictionary->Raw("Font");
        std::optional<int32_t> fonts = fontsValue ? ReferenceNumber(*fontsValue) : std::nullopt;
        if (fonts && IsSaneNumber(*fonts) && !m_index.IsRecorded(*fonts)) {
            ResourceNames names;
            names[static_cast<size_t>(ResourceKind::Font)] = m_out.added.fontDictionaries[*fonts];
            MergeNames(names, ReadPageContent(page, mender).names);
            m_out.added.fontDictionaries[*fonts] = names[static_cast<size_t>(ResourceKind::Font)];
        }
    }
}

// What the new page tree lists beyond the admitted pages, and the objects the job writes for
// them: stand-in fonts and resources where the source lost them, pages made of content
// streams no page names.
void PDF_Repair::RecoverLostParts(std::vector<int64_t>& order, StreamMender& mender)
{
    if (!m_out.added.bActive)
        return;
    SurveyAdmittedPages(order, mender);
    AddPagesFromContent(order, mender);
    WriteAddedObjects();
}

void PDF_Repair::WriteAddedObject(int64_t number, const std::string& body)
{
    m_out.xref.push_back(XrefEntry{m_fileDest.Position(), 'n', number});
    WriteNumber(number);
    m_fileDest.Write(" 0 obj\n");
    m_fileDest.Write(body);
    m_fileDest.Write("\nendobj\n");
    ++m_out.nXrefCount;
    ++m_out.added.nWritten;
}
