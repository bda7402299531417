#pragma once

#include <functional>

// Removes the workspace copies listed in g_arrWorkFiles.
//  Repair: all but the newest copy with their folders, a 2000 ms pause, then the newest with its
//          folder; the list ends empty. Sweepel is never started.
//  Exit:   all but the newest with their folders, then blankViews (lets the caller's document
//          views let go of the newest copy), then the newest copy's file only. When the latest
//          deletion failed (g_nLastDeleteResult == -1), Sweepel is started to delete it later.
// Failures are silent. Runs on the user-interface thread.
enum class CleanupForm { Repair, Exit };
void CleanupWorkspace(CleanupForm form, const std::function<void()>& blankViews = {});

// Starts g_strAppFolder + "/Sweepel" with the parameters "<file> <folder>" (g_strWorkFile and
// g_strWorkFolder in short form). Not started when any of the three paths holds a space (Sweepel
// splits at every space and would act on a cut path) or when the parameters exceed 259 characters.
void StartSweepel();
