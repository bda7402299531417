#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The X window ids of every program's top-level windows that carry exactly this caption
// (_NET_WM_NAME or WM_NAME). Looks at the root windows' children and their children, so
// reparenting window managers do not hide a window. No reachable X display: none.
std::vector<uint32_t> FindTopLevelWindows(const QString& caption);

// True when FindTopLevelWindows finds at least one window.
bool TopLevelWindowExists(const QString& caption);

// Brings the frontmost shown window (mapped or minimised) with this caption to the front and gives
// it the focus: asks the window manager (_NET_ACTIVE_WINDOW, which also restores a minimised
// window) and, for a display without one, maps and raises the window itself. A window its program
// has hidden stays hidden while another one with the caption is shown (the main window behind the
// Preview); with none shown, the frontmost one is taken. False when no such window exists.
bool BringTopLevelWindowForward(const QString& caption);
