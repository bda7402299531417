/*
 * Defines the shared job state, which starts in analysis mode without host or progress targets.
 */
#include "engine/EngineGlobals.h"

int g_bSaveMode = 0;
std::string g_strDestFolder;
std::string g_strOutputPath;
int g_bRepairDone = 0;
ProgressTarget* g_pAnalysisDlg = nullptr;
ProgressTarget* g_pSaveDlg = nullptr;
EngineHost* g_pEngineHost = nullptr;
JobControl g_jobControl;
PDF_Repair g_repair;
