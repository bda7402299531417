#include "app/WorkspaceCleanup.h"

#include "app/AppState.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Sleep.h"

namespace {

// Sweepel keeps each path in a buffer of 260 characters, so the parameters are limited alike.
constexpr qsizetype kMaxSweepelParameters = 259;
// The Repair form waits this long before the newest copy, giving its viewer time to let go.
constexpr int kReleasePauseMs = 2000;

// Deletes the file of one entry, remembering it, its folder and the result.
void DeleteEntryFile(const QString& entry)
{
    g_strWorkFile = entry;
    const qsizetype slash = entry.lastIndexOf('/');
    g_strWorkFolder = slash >= 0 ? entry.left(slash) : QString();
    MakeWritable(g_strWorkFile);
    g_nLastDeleteResult = DeleteFileAt(g_strWorkFile);
}

// The first entry's file, then its folder when empty, then the entry itself.
void RemoveFirstEntryCompletely()
{
    DeleteEntryFile(g_arrWorkFiles.first());
    RemoveEmptyFolder(g_strWorkFolder);
    g_arrWorkFiles.removeFirst();
}

void RemoveAllButNewest()
{
    while (g_arrWorkFiles.size() > 1)
        RemoveFirstEntryCompletely();
}

void CleanupForRepair()
{
    RemoveAllButNewest();
    SleepMs(kReleasePauseMs);
    if (!g_arrWorkFiles.isEmpty())
        RemoveFirstEntryCompletely();
}

void CleanupForExit(const std::function<void()>& blankViews)
{
    RemoveAllButNewest();
    if (blankViews)
        blankViews();
    if (!g_arrWorkFiles.isEmpty()) {
        DeleteEntryFile(g_arrWorkFiles.first());
        // A copy that is gone leaves the list, so that running the cleanup again (a window
        // may run it for every system command) does not hand the missing file to Sweepel; its
        // folder, now empty, goes with it.
        if (g_nLastDeleteResult == 0) {
            RemoveEmptyFolder(g_strWorkFolder);
            g_arrWorkFiles.removeFirst();
        }
    } else if (blankViews) {
        // Windows with document views only hand over the copy they have just failed to delete.
        return;
    }
    if (g_nLastDeleteResult == -1)
        StartSweepel();
}

} // namespace

void CleanupWorkspace(CleanupForm form, const std::function<void()>& blankViews)
{
    if (form == CleanupForm::Repair)
        CleanupForRepair();
    else
        CleanupForExit(blankViews);
}

void StartSweepel()
{
    const QString program = ShortPath(g_strAppFolder) + "/Sweepel";
    const QString file = ShortPath(g_strWorkFile);
    const QString folder = ShortPath(g_strWorkFolder);
    // Sweepel splits its command line at every space: a path holding one would reach it cut,
    // and it could delete the wrong file. The copy then stays in the temporary folder.
    for (const QString& path : {program, file, folder}) {
        if (path.contains(' '))
            return;
    }
    const QString parameters = file + ' ' + folder;
    if (parameters.size() > kMaxSweepelParameters)
        return;
    ShellOpen(program, parameters);
}
