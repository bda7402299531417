#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzTargets.h"
#include "ScratchFolder.h"
#include "repair/EngineHost.h"
#include "repair/PDF_Repair.h"

namespace {

// Answers every overwrite question Yes and keeps the boxes the job shows.
struct YesHost final : EngineHost {
    void ShowMessage(const std::string& text) override { messages += "[" + text + "]"; }
    bool AskYesNo(const std::string&) override { return true; }
    std::string TempFolder() override { return ScratchFolder::Get().Path(""); }
    std::tm LocalTime() override { return {}; }

    std::string messages;
};

} // namespace

std::string FuzzRepairJob(const uint8_t* data, size_t size)
{
    ScratchFolder& scratch = ScratchFolder::Get();
    const std::string source = scratch.Path("source.pdf");
    const std::string destFolder = scratch.Path("out/");
    ::mkdir(destFolder.c_str(), 0700);
    if (!WriteWholeFile(source, data, size))
        return "cannot write the source";

    YesHost host;
    JobSettings settings;
    settings.bSaveMode = true;
    settings.strDestFolder = destFolder;
    // A fresh engine for every input, so a finding never depends on the inputs before it.
    auto engine = std::make_unique<PDF_Repair>();
    const RepairResult result = engine->RepairFile(source, settings, host, nullptr);
    // Only the ends are read back: a table indexed by object number makes outputs of up to
    // a few hundred MB from a few bytes of source.
    const std::string outputPath = destFolder + "source.pdf";
    std::error_code error;
    const uint64_t outputSize = std::filesystem::file_size(outputPath, error);
    const bool outputExists = !error;
    const std::string head = ReadFilePart(outputPath, 0, 7);
    const std::string tail = outputSize < 7 ? "" : ReadFilePart(outputPath, outputSize - 7, 7);
    ::unlink(outputPath.c_str());

    // A job either writes a whole file or, when the source gives no page, fails and writes
    // nothing; no temporary file is ever left.
    std::string fault;
    // The box adds the reason an encrypted file without its trailer gives, on a line of its own.
    const bool noPage = result.outcome == RepairResult::Outcome::NoPage
                        && (host.messages == "[ No page could be recovered from this file !! ]"
                            || host.messages
                                   == "[ No page could be recovered from this file !! \nencrypted, and the key is lost "
                                      "with the trailer]");
    if (noPage) {
        if (outputExists)
            fault += "a job without a page left an output; ";
    } else {
        if (!result.Written())
            fault += "outcome " + std::to_string(static_cast<int>(result.outcome)) + "; ";
        if (!host.messages.empty())
            fault += "messages " + host.messages + "; ";
        if (head != "%PDF-1." || tail != "\n%%EOF\n")
            fault += "output is not a whole PDF; ";
    }
    if (!std::filesystem::is_empty(destFolder, error))
        fault += "a temporary file was left; ";
    if (ReadWholeFile(source) != std::string(reinterpret_cast<const char*>(data), size))
        fault += "the source changed; ";
    return fault;
}
