#pragma once

// Menu 135, shared by the main window and the Preview. Every item carries its command id as
// objectName and data, so each window finds the items and binds its own handlers:
//   File: 32771 "Select Source File", 32775 "Save Current File", 32776 "Save All  File",
//         32790 "View Log", 32777 "Exit"
//   Help: 32785 "About Us", 32786 "Contents"
// Each item's text marks its access key with "&", which is underlined, not shown.

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

enum MenuCommand : int {
    ID_FILE_SELECTSOURCEFILE = 32771,
    ID_FILE_SAVECURRENTFILE = 32775,
    ID_FILE_SAVEALLFILE = 32776,
    ID_FILE_EXIT = 32777,
    ID_FILE_VIEWLOG = 32790,
    ID_HELP_ABOUTUS = 32785,
    ID_HELP_CONTENTS = 32786,
};

// Builds the menu bar as a child of owner.
QMenuBar* CreateMenu135(QWidget* owner);

// The item of that command id, or nullptr.
QAction* MenuItem(const QMenuBar* menu, int commandId);
