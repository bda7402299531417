#pragma once

// Control ids of the main window (template 102).
enum MainWindowControl : int {
    IDC_FILE_LIST = 1000,
    IDC_BROWSE = 1001,
    IDC_CLEAR_ALL = 1002,
    IDC_REPAIR = 1005,
    IDC_CLEAR_SELECTED = 1026,
    IDC_TOOL_OPEN = 1040,
    IDC_TOOL_SAVE_CURRENT = 1041,
    IDC_TOOL_SAVE_ALL = 1042,
    IDC_TOOL_HELP = 1043,
    IDC_TOOL_ABOUT = 1044,
    IDC_TOOL_EXIT = 1045,
};
