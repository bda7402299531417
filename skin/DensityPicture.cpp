/*
 * Pairs a picture file with its double-size companion and picks one of them for each drawing.
 * Load() settles whether the companion is usable, and For() and Mapped() rely on that.
 */
#include "skin/DensityPicture.h"

#include <QPainter>

QString HighDensityPath(const QString& path)
{
    const QString suffix = QStringLiteral("@%1x").arg(kHighDensityScale);
    // Without a slash this is 0. For "a.b/Pic" it is 4 and the dot is at 1, so the suffix goes at
    // the end.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name, or stands in a folder's name, begins no extension.
    if (dot <= nameStart)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

DensityPicture DensityPicture::Load(const QString& path)
{
    DensityPicture picture;
    if (path.isEmpty())
        return picture;
    picture.m_base = QImage(path);
    if (picture.m_base.isNull())
        return picture;
    QImage dense(HighDensityPath(path));
    // A 100 x 40 picture accepts only a 200 x 80 companion.
    if (!dense.isNull() && dense.size() == picture.m_base.size() * kHighDensityScale) {
        dense.setDevicePixelRatio(kHighDensityScale);
        picture.m_dense = dense;
    }
    return picture;
}

const QImage& DensityPicture::For(qreal devicePixelRatio) const
{
    return devicePixelRatio > 1.0 && HasHighDensity() ? m_dense : m_base;
}

const QImage& DensityPicture::For(const QPainter& painter) const
{
    return For(painter.device()->devicePixelRatio());
}

DensityPicture DensityPicture::Mapped(const std::function<QImage(const QImage&)>& change) const
{
    DensityPicture changed;
    if (!m_base.isNull())
        changed.m_base = change(m_base);
    if (!m_dense.isNull()) {
        changed.m_dense = change(m_dense);
        // Set again because `change` may return a new image with a ratio of 1, which would draw at
        // twice the size.
        changed.m_dense.setDevicePixelRatio(kHighDensityScale);
    }
    return changed;
}
