#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QPainter;

// Every picture file of the program has a companion painted for screens of twice the density,
// named with "@2x" before the extension ("Browse.bmp" and "Browse@2x.bmp"). The file itself is
// the picture: its size, one pixel per logical pixel, is what the windows lay out. On a screen
// whose device pixel ratio is above 1 the companion is drawn over the same logical area, so
// skins, buttons and the splash stay sharp instead of being blown up from the small picture.
inline constexpr int kHighDensityScale = 2;

// The companion's path: "@2x" put before the extension of the file name (after it, when the
// name has no extension).
QString HighDensityPath(const QString& path);

// A picture and, when there is one, its companion.
class DensityPicture {
public:
    DensityPicture() = default;

    // The picture from its file and the companion from beside it. A companion of any size but
    // kHighDensityScale times the picture's was not made for it and is left out. A picture
    // that cannot be loaded gives a null picture, whatever companion it has.
    static DensityPicture Load(const QString& path);

    bool IsNull() const { return m_base.isNull(); }
    bool HasHighDensity() const { return !m_dense.isNull(); }
    // The picture at its natural size.
    const QImage& Base() const { return m_base; }
    // The logical size it covers at every density.
    QSize Size() const { return m_base.size(); }

    // What to draw on a device of this pixel ratio: the companion (its own devicePixelRatio
    // set, so it covers the same logical area) when the ratio is above 1 and there is one,
    // else the picture.
    const QImage& For(qreal devicePixelRatio) const;
    // What to draw with this painter, for the ratio of the device it paints on.
    const QImage& For(const QPainter& painter) const;

    // Both pictures changed the same way; `change` keeps their sizes.
    DensityPicture Mapped(const std::function<QImage(const QImage&)>& change) const;

private:
    QImage m_base;
    QImage m_dense;
};
