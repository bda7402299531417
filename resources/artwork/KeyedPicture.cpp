/*
 * Artwork starts on a transparent Canvas, may pass through Greyed, and is flattened by Keyed into
 * an opaque picture whose background is a key colour. SaveBitmaps runs a paint callback at normal
 * and high density and stores the results as a pair of BMP files.
 */
#include "KeyedPicture.h"

#include "skin/DensityPicture.h"

namespace {

bool SaveBitmap(const QImage& picture, const QString& path)
{
    return picture.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

} // namespace

QImage Canvas(int width, int height, int scale)
{
    QImage canvas(width * scale, height * scale, QImage::Format_ARGB32);
    canvas.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and Keyed later takes low alpha as background, so the
    // clearing is essential.
    canvas.fill(Qt::transparent);
    return canvas;
}

QImage Keyed(const QImage& artwork, QColor key, QColor matte)
{
    // Below this coverage a pixel is background; blending it would leave a fringe of near-key
    // colours that no longer count as see-through.
    constexpr int kOpaqueFrom = 112;
    // This format keeps colours unmultiplied by alpha, as the blend below expects.
    const QImage source = artwork.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    result.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            if (alpha < kOpaqueFrom) {
                out[x] = key.rgb();
                continue;
            }
            // At alpha 128, a front of 24 over a back of 238 gives 130; at 255 the front comes
            // through unchanged.
            auto mix = [alpha](int front, int back) { return (front * alpha + back * (255 - alpha)) / 255; };
            QRgb pixel =
                qRgb(mix(qRed(in[x]), matte.red()), mix(qGreen(in[x]), matte.green()), mix(qBlue(in[x]), matte.blue()));
            // Artwork that happens to hit the key colour exactly would turn see-through.
            if ((pixel & RGB_MASK) == (key.rgb() & RGB_MASK))
                pixel ^= 1;
            out[x] = pixel;
        }
    }
    return result;
}

QImage Greyed(const QImage& artwork)
{
    QImage result = artwork.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Maps grey 0 to 255 onto 110 to 225, so even black turns pale, and the small blue
            // tint peaks at 230 without overflow. Alpha is kept, so Keyed cuts the same outline as
            // for the coloured art.
            const int level = 110 + qGray(line[x]) * 115 / 255;
            line[x] = qRgba(level, level + 4, level + 5, qAlpha(line[x]));
        }
    }
    return result;
}

bool SaveBitmaps(const QString& path, const std::function<QImage(int scale)>& paint)
{
    const QImage picture = paint(1);
    const QImage dense = paint(kHighDensityScale);
    // A callback that ignores its scale fails the size test before anything is written. If the
    // second save fails, the first file stays on disk although the result is false.
    return dense.size() == picture.size() * kHighDensityScale && SaveBitmap(picture, path)
           && SaveBitmap(dense, HighDensityPath(path));
}
