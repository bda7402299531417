#include "dialogs/EngineGlobals.h"

#include "core/WipeText.h"
#include "dialogs/ForwardingHost.h"
#include "dialogs/TypedPasswords.h"

int g_bSaveMode = 0;
std::string g_strDestFolder;
std::string g_strOutputPath;
int g_bRepairDone = 0;
ProgressTarget* g_pAnalysisDlg = nullptr;
ProgressTarget* g_pSaveDlg = nullptr;
EngineHost* g_pEngineHost = nullptr;
JobControl g_jobControl;
GlobalsRepair g_repair;

namespace {

// Stands in when no host is installed: no box is shown, every question is answered No, and
// without a temporary folder an analysis cannot start.
struct AbsentHost : EngineHost {
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    std::string TempFolder() override { return {}; }
    std::tm LocalTime() override { return {}; }
};

// Names the job's source below each of its notices: a box that comes up during a run of several
// files, or after the window that named the file is gone, still says which file it is about.
class SourceNamingHost final : public ForwardingHost {
public:
    SourceNamingHost(EngineHost& host, const std::string& sourcePath) : ForwardingHost(host), m_source(sourcePath) {}
    void ShowMessage(const std::string& text) override { m_inner.ShowMessage(text + "\n\n" + m_source); }

private:
    const std::string& m_source;
};

} // namespace

EngineHost& InstalledEngineHost()
{
    static AbsentHost absent;
    return g_pEngineHost ? *g_pEngineHost : absent;
}

int GlobalsRepair::RepairFile(const std::string& sourcePath)
{
    return RepairFile(sourcePath, InstalledEngineHost());
}

int GlobalsRepair::RepairFile(const std::string& sourcePath, EngineHost& host)
{
    g_bRepairDone = 0;
    std::string password = Passwords().For(sourcePath);
    const JobSettings settings{g_bSaveMode != 0, g_strDestFolder, &g_jobControl, password};
    SourceNamingHost naming(host, sourcePath);
    const RepairResult result = RepairFile(sourcePath, settings, naming, g_bSaveMode ? g_pSaveDlg : g_pAnalysisDlg);
    WipeText(password);
    // The copy is encrypted as its source is: whoever opens it needs the password the job used,
    // which may have been typed during the job.
    if (std::string used = Passwords().For(sourcePath); !used.empty()) {
        if (result.Written())
            Passwords().Keep(result.outputPath, used);
        WipeText(used);
    }
    if (!result.outputPath.empty())
        g_strOutputPath = result.outputPath;
    g_bRepairDone = result.Written() ? 1 : 0;
    return g_bRepairDone;
}
