#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

// Pictures whose see-through parts are one key colour, as the program's bitmap files are.
//
// Each picture is painted twice: at scale 1 for its file, and at kHighDensityScale for the
// file's companion (skin/DensityPicture.h), the same drawing with every length multiplied.

// An empty, fully transparent canvas to paint artwork on: width x height logical pixels, at
// `scale` image pixels each (the image's devicePixelRatio, so painting is in logical pixels).
QImage Canvas(int width, int height, int scale);

// Flattens artwork for a key colour: pixels mostly transparent become the key colour; the rest
// become opaque, their soft edges blended with the matte, the colour they will be shown on.
QImage Keyed(const QImage& artwork, QColor key, QColor matte);

// The artwork in greys, paler, for an inactive look.
QImage Greyed(const QImage& artwork);

// Writes paint(1) as a 24-bit bitmap file at the path and paint(kHighDensityScale) as its
// companion; false when a file cannot be written or the companion is not exactly
// kHighDensityScale times the picture's size (the program would not use it).
bool SaveBitmaps(const QString& path, const std::function<QImage(int scale)>& paint);
