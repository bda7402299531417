#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Pictures whose see-through parts are one key colour, as the program's bitmap files are.

// An empty, fully transparent canvas to paint artwork on.
QImage Canvas(int width, int height);

// Flattens artwork for a key colour: pixels mostly transparent become the key colour; the rest
// become opaque, their soft edges blended with the matte, the colour they will be shown on.
QImage Keyed(const QImage& artwork, QColor key, QColor matte);

// The artwork in greys, paler, for an inactive look.
QImage Greyed(const QImage& artwork);

// Writes a 24-bit bitmap file; false when it cannot be written.
bool SaveBitmap(const QImage& picture, const QString& path);
