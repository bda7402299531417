#pragma once

#include <QPalette>
#include <QRect>

class QPainter;

// Whether a control that took the focus for this reason shows the focus mark: like the
// platform's controls, only when it came from the keyboard.
bool ShowsFocusMark(Qt::FocusReason reason);

// The dotted focus mark along the inside of the area.
void DrawFocusMark(QPainter& painter, const QRect& area, const QPalette& palette);
