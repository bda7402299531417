#pragma once

// Our own help window: the last resort when the desktop cannot open the help document. It shows
// an HTML file in a plain window captioned exactly "Help - Dovrel for Adobe PDF", the caption by
// which the program learns that the help is already open.

#include <QString>

inline const QString kHelpWindowCaption = QStringLiteral("Help - Dovrel for Adobe PDF");

// Shows the file in the help window, creating the window or bringing the open one forward. The
// window belongs to the window the user is working in, so that window's modality does not block it.
void ShowHelpViewer(const QString& fullName);
