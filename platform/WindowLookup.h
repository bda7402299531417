#pragma once

#include <QString>

// True when some program's top-level window carries exactly this caption (_NET_WM_NAME or WM_NAME).
// Looks at the root windows' children and their children, so reparenting window managers do not
// hide a window. No reachable X display means no window: false.
bool TopLevelWindowExists(const QString& caption);
