#include "dialogs/EngineGlobals.h"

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
    const JobSettings settings{g_bSaveMode != 0, g_strDestFolder, &g_jobControl, {}};
    const RepairResult result = RepairFile(sourcePath, settings, host, g_bSaveMode ? g_pSaveDlg : g_pAnalysisDlg);
    if (!result.outputPath.empty())
        g_strOutputPath = result.outputPath;
    g_bRepairDone = result.Written() ? 1 : 0;
    return g_bRepairDone;
}
