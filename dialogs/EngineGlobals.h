#pragma once

#include <string>

#include "core/JobControl.h"
#include "repair/EngineHost.h"
#include "repair/PDF_Repair.h"
#include "repair/ProgressTarget.h"

// Values shared between the dialogs and the jobs they run through g_repair.RepairFile(path),
// which reads them at the start of each job and sets g_strOutputPath and g_bRepairDone. The UI
// thread writes them only while no job runs. Everything else calls the job with its own
// JobSettings, host and progress target and leaves these alone.

// 1: save into g_strDestFolder, progress to g_pSaveDlg; 0: analysis into a workspace folder,
// progress to g_pAnalysisDlg.
extern int g_bSaveMode;
// Destination folder of save mode; always ends with "/".
extern std::string g_strDestFolder;
// Full path of the output the last job wrote or was about to write.
extern std::string g_strOutputPath;
// 0 when a job starts, 1 once it has written and closed its output.
extern int g_bRepairDone;
// The two possible progress targets; a null target is skipped.
extern ProgressTarget* g_pAnalysisDlg;
extern ProgressTarget* g_pSaveDlg;
// Messages, the overwrite question, the temporary folder and the local time.
extern EngineHost* g_pEngineHost;
// g_pEngineHost, or without one a host that shows no box and answers every question No.
EngineHost& InstalledEngineHost();
// Hold and end requests for the running job.
extern JobControl g_jobControl;
// The engine as the dialogs call it: the job of PDF_Repair, plus the same job as the values
// above say.
class GlobalsRepair : public PDF_Repair {
public:
    using PDF_Repair::RepairFile;
    // Sets g_strOutputPath once the output path is chosen and g_bRepairDone, and returns 1 when
    // the output was written, 0 otherwise. The job's host is InstalledEngineHost().
    int RepairFile(const std::string& sourcePath);
    // The same with a host of the caller's.
    int RepairFile(const std::string& sourcePath, EngineHost& host);
};

// The one engine object the workers use.
extern GlobalsRepair g_repair;
