#pragma once

#include <csignal>
#include <string_view>

// The signals that end a run: Ctrl-C, a kill, a closed terminal.
inline constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
sigset_t EndSignalSet();
// Whether the signal is ignored, as whoever started us may have set it (nohup, a background
// job): it then stays ignored, in the workers of -j too.
bool SignalIgnored(int signal);

// Ctrl-C, a closed terminal or a kill end the program with 128 + the signal's number. While a
// file is being rebuilt the end comes at once, and the output being written goes too: it has
// not taken its final name yet, so nothing cut is ever left under that name. Once the output
// has taken its name the file is finished, and the end waits for the file's line (PrintLine).
// A worker of `-j N` (reportToParent) also tells its parent where its temporary file is
// (WorkerReport.h).
void EndOnSignals(bool reportToParent);

// Writes a file's line on standard output, whole, with the end signals held back. Returns the
// end signal that came since the file's output took its name or while the line was written (the
// caller ends with it), else 0.
int PrintLine(std::string_view line);
