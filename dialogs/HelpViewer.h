#pragma once

#include <QString>

// The caption of the help window: the title of the help document, which the viewer gives its
// window. A top-level window of any program with exactly this caption means the help is open.
inline const QString kHelpWindowCaption = QStringLiteral("Help - Dovrel for Adobe PDF");
