/*
 * Makes pictures for tests to load or compare and captures widgets as images, in a 32-bit format
 * without alpha.
 */
#include "TestPictures.h"

#include <QWidget>

QString TestPictures::Write(const QString& name, const QImage& picture)
{
    const QString path = m_folder.filePath(name);
    picture.convertToFormat(QImage::Format_RGB32).save(path, "BMP");
    return path;
}

QString TestPictures::Missing(const QString& name) const
{
    return m_folder.filePath(QStringLiteral("missing/") + name);
}

QImage PatternPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // One step right changes red by 5, one step down changes green by 7, both modulo 256. Blue is
    // always odd, so no pixel is pure black.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, (x + y) * 3 % 256 | 1));
    }
    return picture;
}

QImage FilledPicture(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QImage Rendered(QWidget* widget)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Changes only the ratio stored with the image; no pixel is resampled.
    image.setDevicePixelRatio(1.0);
    return image;
}
