#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Dialog units, as dialog templates measure their controls.
//
// A dialog template is laid out in units of its font: one horizontal unit is a quarter of the
// font's average character width (baseX), one vertical unit an eighth of its height (baseY).
// The templates are drawn for "MS Shell Dlg" 8; DialogFont() gives the installed sans font at
// 8 pt whose metrics come closest (Liberation Sans, else the system's sans font). baseX is the
// average width of the 52 letters A-Z a-z, rounded; baseY is the font's full height (ascent +
// descent).
struct DialogBaseUnits {
    int baseX = 0;
    int baseY = 0;

    int ToPixelsX(int dluX) const;
    int ToPixelsY(int dluY) const;
    QSize ToPixels(QSize dlu) const;
    QRect ToPixels(QRect dlu) const;
};

// The font every dialog of the program uses.
QFont DialogFont();

// Base units of a font as shown on the screen.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Base units of a font drawn at a fixed resolution (dots per inch), for artwork made off-screen.
DialogBaseUnits BaseUnitsOf(const QFont& font, int dotsPerInch);
