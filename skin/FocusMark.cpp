/*
 * Decides when a focus mark shows and draws it.
 */
#include "skin/FocusMark.h"

#include <QPainter>

bool ShowsFocusMark(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void DrawFocusMark(QPainter& painter, const QRect& area, const QPalette& palette)
{
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than its rectangle each way, hence the -1.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}
