#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/JobAbort.h"
#include "repair/EngineHost.h"
#include "repair/PDF_Repair.h"

namespace {

// The message of a job that had not even the memory for its own message.
constexpr const char kNoMemoryMessage[] = " No memory !! ";
// A string holds 15 characters in its own room without allocating (libstdc++; libc++ holds 22).
static_assert(sizeof kNoMemoryMessage - 1 <= 15, "fits the room every string has of its own");

// Characters of a UTF-8 text: the temporary folder must fit a 260-character buffer.
size_t CountCharacters(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A system error's own text without the system's words for its number, which SystemReason()
// gives.
std::string WhatFailed(const std::system_error& error)
{
    std::string what = error.what();
    const std::string tail = ": " + error.code().message();
    if (what.size() >= tail.size() && what.compare(what.size() - tail.size(), tail.size(), tail) == 0)
        what.resize(what.size() - tail.size());
    return what == error.code().message() ? "a system error" : what;
}

std::string WorkspaceFolderName(const std::tm& t)
{
    char name[80];
    std::snprintf(name, sizeof name, "%d-%d-%d-%d-%d-%d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900);
    return name;
}

// The workspace folder lies in a folder other users can write to: only a real folder of our
// own may receive the output, never one (or a link) someone else put there first.
bool MakeOwnFolder(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The folder `name`, or, when something not ours already holds it (another user repairing in
// the same second), that name with a unique suffix. mkdtemp creates the folder in one step with
// mode 0700, so no one can slip in between. Empty when neither can be had.
std::string MakeWorkspaceFolder(const std::string& name)
{
    if (MakeOwnFolder(name))
        return name;
    std::string pattern = name + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

PDF_Repair::PDF_Repair() = default;

RepairResult PDF_Repair::RepairFile(const std::string& source, const JobSettings& settings, EngineHost& host,
                                    ProgressTarget* progress)
{
    m_pHost = &host;
    m_pProgress = progress;
    // Whatever leaves the job (no memory, no thread, a host or progress target that throws)
    // ends it here, also while the last job's state is cleared: the temporary output goes,
    // and the next job starts afresh.
    try {
        ClearJobState();
        m_settings = settings;
        m_result.outcome = RunJob(source);
    } catch (const std::exception& error) {
        m_result.outcome = FailJob(&error);
    } catch (...) {
        m_result.outcome = FailJob(nullptr);
    }
    m_pHost = nullptr;
    m_pProgress = nullptr;
    // Moved, not copied: handing the result over needs no memory.
    return std::move(m_result);
}

PDF_Repair::Outcome PDF_Repair::RunJob(const std::string& sourcePath)
{
    m_strSourcePath = sourcePath;
    if (!m_fileSource.Open(sourcePath)) {
        m_nSystemError = m_fileSource.OpenError();
        ShowMessage(" Source file is not opened !! ", SystemReason());
        return Outcome::SourceUnreadable;
    }
    size_t slash = sourcePath.rfind('/');
    std::string fileName = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);

    std::string outputPath;
    if (!ChooseOutputPath(fileName, outputPath))
        return CloseJob(Outcome::DestinationFailed);
    m_result.outputPath = outputPath;
    if (std::optional<Outcome> refused = PrepareOutput(outputPath))
        return CloseJob(*refused);

    try {
        m_source.Begin(m_fileSource.Length());
        m_nSourceLength = m_source.Length();
        m_job.emplace(m_source, m_pProgress, m_settings.bSaveMode,
                      StopRequests{m_settings.pJobControl, &m_bStopPageOrder});
        WriteHeader();
        // The scan: what the source holds, into m_found.
        BeginStep(1);
        m_scan.emplace(*m_job, m_found);
        m_scan->Run();
        LocateDamagedHeaders();
        RecoverObjectStreams();
        KeepRevisionsOfOneEncryption();
        DropCopiesATableSupersedes();
        // The trailer in effect, settled before the copy.
        SettleTrailer();
        // The index of the records by number, into m_index.
        BeginStep(2);
        IndexObjects();
        // The copy into m_out, the page order beside it (PageOrderStage), the lost parts and the
        // page-tree root.
        const DocumentParts parts = CopyObjects();
        // The catalog, the cross-reference section and the trailer.
        WriteOutput(parts);
    } catch (const JobAbort& abort) {
        CloseJob(Outcome::Stopped);
        m_nSystemError = abort.systemError;
        switch (abort.reason) {
        case JobAbort::EndRequested:
            break;
        case JobAbort::SourceNotRead:
            ShowMessage(" Source file is not read !! ", SystemReason());
            return Outcome::SourceUnreadable;
        case JobAbort::DestinationNotWritten:
            ShowMessage(" Destination file is not written !! ", OutputReason());
            return Outcome::DestinationFailed;
        case JobAbort::NoPageRecovered:
            m_result.outcome = Outcome::NoPage;
            ShowMessage(" No page could be recovered from this file !! ", SystemReason());
            return Outcome::NoPage;
        }
        return Outcome::Stopped;
    }
    return CloseJob(Outcome::Written);
}

PDF_Repair::Outcome PDF_Repair::CloseJob(Outcome outcome)
{
    m_source.Finish();
    m_fileSource.Close();
    outcome = CloseOutput(outcome);
    // A workspace folder made for a copy that was not written would stay behind, empty.
    if (outcome != Outcome::Written && !m_settings.bSaveMode && !m_result.outputPath.empty())
        ::rmdir(m_result.outputPath.substr(0, m_result.outputPath.rfind('/')).c_str());
    return outcome;
}

PDF_Repair::Outcome PDF_Repair::CloseOutput(Outcome outcome)
{
    if (!m_fileDest.IsOpen())
        return outcome;
    if (outcome != Outcome::Written) {
        m_fileDest.Discard();
        return outcome;
    }
    // A file that took the free name during the job is another's: the question decides.
    auto replaceTaken = [this] {
        try {
            return m_pHost->AskYesNo("File already exist. Do you want to overwrite?");
        } catch (...) {
            return false;
        }
    };
    if (!m_fileDest.Commit(m_bReplaceAllowed, replaceTaken)) {
        // Kept, as after a No.
        if (m_fileDest.NameTaken())
            return Outcome::Declined;
        m_nSystemError = m_fileDest.CommitError();
        m_bOutputIsSource = m_fileDest.NameIsSource();
        ShowMessage(" Destination file is not written !! ", OutputReason());
        return Outcome::DestinationFailed;
    }
    return Outcome::Written;
}

PDF_Repair::Outcome PDF_Repair::FailJob(const std::exception* error) noexcept
{
    m_nSystemError = 0;
    const auto* system = dynamic_cast<const std::system_error*>(error);
    if (system)
        m_nSystemError = system->code().value();
    try {
        CloseJob(Outcome::Failed);
    } catch (...) {
        // Closing what is already closed cannot fail twice; nothing more to undo.
    }
    try {
        // What failed; for a system error, why is SystemReason(), given once beside it.
        const std::string reason = !error                                       ? "an unknown error"
                                   : dynamic_cast<const std::bad_alloc*>(error) ? "not enough memory"
                                   : system                                     ? WhatFailed(*system)
                                                                                : error->what();
        m_result.message = " The file could not be repaired: " + reason + " !! ";
    } catch (...) {
        // Short enough for any string's own room: it takes no memory.
        m_result.message = kNoMemoryMessage;
    }
    try {
        const std::string why = SystemReason();
        m_pHost->ShowMessage(why.empty() ? m_result.message : m_result.message + "\n" + why);
    } catch (...) {
        // The host that failed may fail again: the outcome still tells.
    }
    return Outcome::Failed;
}

// Bytes past a cut end read as zeros, and bytes written over during the job mix two files: what
// the job made of its source stands only when the source is still the file it opened.
void PDF_Repair::CheckSourceUnchanged()
{
    int error = 0;
    if (m_fileSource.Unchanged(error))
        return;
    m_bSourceChanged = error == 0;
    throw JobAbort{JobAbort::SourceNotRead, error};
}

std::string PDF_Repair::SystemReason() const
{
    if (m_nSystemError != 0)
        return std::strerror(m_nSystemError);
    if (m_bSourceChanged)
        return "it changed during the repair";
    if (m_bOutputIsSource)
        return "it would be the source file itself";
    if (m_result.outcome != Outcome::NoPage || !m_found.bKeyLostWithTrailer)
        return "";
    // Pages kept in coded object streams are not even found; pages found have coded content.
    return m_found.pages.empty() && m_found.kids.empty()
               ? "encrypted, and the key is lost with the trailer"
               : "encrypted, and the key to its content was lost: its pages cannot be read";
}

// The output's notices name the file the system refused, which is not the source's own name.
std::string PDF_Repair::OutputReason() const
{
    const std::string why = SystemReason();
    return why.empty() ? m_result.outputPath : m_result.outputPath + ": " + why;
}

// The box says the reason, when there is one, on a line of its own; the job's message is the
// text alone (the command line adds the reason to the file's line itself).
void PDF_Repair::ShowMessage(const std::string& text, const std::string& reason)
{
    m_result.message = text;
    m_pHost->ShowMessage(reason.empty() ? text : text + "\n" + reason);
}

void PDF_Repair::ClearJobState()
{
    m_fileDest.Discard();
    m_source.Finish();
    m_fileSource.Close();
    m_result.outcome = Outcome::Failed;
    m_result.outputPath.clear();
    m_result.message.clear();
    m_nSourceLength = 0;
    // The last job's records go back with the arena; this job's come from it afresh.
    m_found = ScanFindings{};
    m_index = ObjectIndex{};
    m_arena.Release();
    m_found = ScanFindings{&m_arena};
    m_index = ObjectIndex{&m_arena};
    m_out = OutputState{};
    m_restoreWork = RestoreWork{[this] { CheckPoint(); }};
    m_byteRestoreWork = ByteRestoreWork{[this] { CheckPoint(); }};
    m_scan.reset();
    m_job.reset();
    m_bReplaceAllowed = false;
    m_inherited = InheritanceLookups{};
    m_nSystemError = 0;
    m_bSourceChanged = false;
    m_bOutputIsSource = false;
    // A job that ended during its copy asked the page order beside it to stop.
    m_bStopPageOrder = false;
}

bool PDF_Repair::ChooseOutputPath(const std::string& fileName, std::string& outputPath)
{
    if (m_settings.bSaveMode) {
        outputPath = m_settings.strDestFolder + fileName;
        return true;
    }
    const std::string temp = m_pHost->TempFolder();
    if (temp.empty() || CountCharacters(temp) > 259) {
        ShowMessage("Operation failed");
        return false;
    }
    const std::string folder =
        MakeWorkspaceFolder(temp.substr(0, temp.rfind('/')) + "/" + WorkspaceFolderName(m_pHost->LocalTime()));
    if (folder.empty()) {
        ShowMessage("Operation failed");
        return false;
    }
    outputPath = folder + "/" + fileName;
    return true;
}

std::optional<PDF_Repair::Outcome> PDF_Repair::PrepareOutput(const std::string& outputPath)
{
    FileIdentity source = m_fileSource.Identity();
    struct stat st {};
    if (::lstat(outputPath.c_str(), &st) == 0) {
        // An open file can be replaced: answering Yes would put the output in place of the
        // source, so an output that is the source itself (by any of its names) is refused
        // before any question.
        if (IdentityOfPath(outputPath) == source) {
            m_bOutputIsSource = true;
            ShowMessage(" Destination file is not opened !! ", OutputReason());
            return Outcome::DestinationFailed;
        }
        if (!m_pHost->AskYesNo("File already exist. Do you want to overwrite?"))
            return Outcome::Declined;
        m_bReplaceAllowed = true;
        // The existing file stays until the whole output replaces it; a folder never can be.
        if (S_ISDIR(st.st_mode)) {
            m_nSystemError = EISDIR;
            ShowMessage(" Destination file is not opened !! ", OutputReason());
            return Outcome::DestinationFailed;
        }
    }
    if (!m_fileDest.Create(outputPath, source)) {
        m_nSystemError = errno;
        ShowMessage(" Destination file is not opened !! ", OutputReason());
        return Outcome::DestinationFailed;
    }
    return std::nullopt;
}
