#pragma once

// The program adds an About item (command 16) to the window menu of its dialogs. Qt leaves the
// window menu to the window manager, so the item lives in a window menu of our own that stands
// for it: it opens on a right click on the dialog's background and on Alt+Space, and holds
// Minimize (when the window has a minimise button), Close, a separator and the About item.

class QAction;
class QWidget;

inline constexpr int IDM_ABOUTBOX = 16;

// Adds the window menu to a dialog and returns its About item ("&About Dovrel For Adobe PDF.",
// objectName "16"); the dialog connects it to what About means there.
QAction* AppendAboutToSystemMenu(QWidget* dialog);
