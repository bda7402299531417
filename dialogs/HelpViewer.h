#pragma once

#include <QString>

// The caption of the help window, which our viewer (dovrel-help) always gives it. A top-level
// window of any program with exactly this caption means the help is open.
inline const QString kHelpWindowCaption = QStringLiteral("Help - Dovrel for Adobe PDF");
