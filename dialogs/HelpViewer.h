#pragma once

#include <QString>

// The caption of the help window, which our viewer (dovrel-help) always gives it. A top-level
// window of any program with exactly this caption means the help is open.
inline const QString kHelpWindowCaption = QStringLiteral("Help - Dovrel for Adobe PDF");

// The same viewer shows the activity log, read-only, when its first argument is this switch; its
// window then has this caption.
inline const QString kLogViewerSwitch = QStringLiteral("--log");
inline const QString kLogWindowCaption = QStringLiteral("Activity Log - Dovrel for Adobe PDF");

// Shows the activity log in the viewer, or brings its open window forward.
void ShowActivityLog();
