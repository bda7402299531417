#pragma once

#include "skin/DialogUnits.h"

#include <QImage>
#include <QPainter>

// A dialog skin being painted: positions are given in the dialog template's units and
// converted with the dialog font's base units, so the artwork lines up with the controls.
//
// The picture is painted larger than the client area (kOversize), every band running on to its
// edges: on a screen whose fonts make the dialog a little larger, the skin still covers it.
//
// Positions and lengths are logical pixels; the picture has `scale` image pixels for each.
class SkinCanvas {
public:
    static constexpr double kOversize = 1.25;

    SkinCanvas(QSize templateSize, DialogBaseUnits units, int scale);

    // Ends the painting and gives the picture.
    QImage Finish();

    // The whole picture in the soft content gradient.
    void Background();
    // A thin accent line along the top edge.
    void TopAccent();
    // The tool-button band from the top down to y (dialog units).
    void ToolbarBand(int bottomDlu);
    // The dark brand panel from x = 0 to rightDlu, from topDlu down.
    void BrandPanel(int rightDlu, int topDlu);
    // An action area from (leftDlu, topDlu) to the right and bottom edges.
    void ActionBand(int leftDlu, int topDlu);
    // An action panel with rounded corners, its edges at these places.
    void ActionPanel(int leftDlu, int topDlu, int rightDlu, int bottomDlu);
    // Text at a template position; a pixel size and weight of its own.
    void Text(int xDlu, int yDlu, const QString& text, int pixelSize, QColor colour, bool bold = false);

    QPainter& Painter() { return m_painter; }
    QPointF Pixels(int xDlu, int yDlu) const;

private:
    // The whole picture in logical pixels.
    QRectF Area() const;

    QImage m_picture;
    DialogBaseUnits m_units;
    QPainter m_painter;
};

// The product's name on a brand panel, the emblem above it.
void PaintBrand(SkinCanvas& canvas, int leftDlu, int topDlu, int emblemPixels);

// The three steps of a repair on a brand panel; `current` (1 to 3) stands out.
void PaintSteps(SkinCanvas& canvas, int leftDlu, int topDlu, int current);
