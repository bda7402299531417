#pragma once

#include <QRectF>

class QPainter;

// The icons of the buttons and the program, drawn on a 24 x 24 grid scaled into any square.
enum class Glyph {
    Open,
    SaveCurrent,
    SaveAll,
    Help,
    About,
    Exit,
    Back,
    NextFile,
    BackFile,
    Stop,
    Pause,
    Resume,
    Repair,
    Browse,
    ClearSelected,
    ClearAll,
    Ok,
    Warning,
    Emblem,
};

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& square);
