#pragma once

#include <string>

// One repair run the way the desktop program runs it, in the calling process: the real dialog on
// the display, its worker thread and its modal loop.
enum class DesktopMode {
    // Repair, with the Analysis dialog: the copy goes into a workspace folder for the Preview.
    Analysis,
    // Save Current, with the File Saving dialog: the copy goes into the chosen folder.
    Save,
};

// What the dialog's run cost, from the command to its end, and what reached its progress bar
// meanwhile. Without the program's start, which the user does not wait for at each repair.
struct DialogFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    int values = 0; // changes of the bar's value
    int paints = 0; // paints of the bar
};

// Repairs source as the desktop program does in that mode; folder (empty, so no overwrite
// question comes up) is the temporary folder that receives the workspace, or the destination
// chosen for the save. Needs a display and must be the process's only QApplication; the process
// should end soon after, as the program does. Returns 0 when the output was written.
int RunDesktopJob(DesktopMode mode, const std::string& source, const std::string& folder, DialogFigures& dialog);
