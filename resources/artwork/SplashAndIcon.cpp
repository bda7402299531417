/*
 * Paints the splash card and the program icon from the same emblem and brand colours, and writes
 * them to disk. The splash has a fixed layout in logical pixels and passes through Keyed and
 * SaveBitmaps, since its bitmap marks see-through parts by colour. The icon is drawn in proportion
 * to its size and saved as PNG, which keeps its soft transparent edges. The writers report failure
 * only through their result.
 */
#include "SplashAndIcon.h"

#include "ArtPalette.h"
#include "Glyphs.h"
#include "KeyedPicture.h"
#include "skin/DensityPicture.h"

#include <QDir>
#include <QPainter>

using namespace ArtPalette;

namespace {

// Pixels of this colour are cut out of the splash window.
const QColor kSplashKey(255, 0, 240);
constexpr int kSplashWidth = 480;
constexpr int kSplashHeight = 280;

QFont ArtFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A rounded card: the emblem on the left, the product's name on the right.
QImage SplashArtwork(int scale)
{
    QImage art = Canvas(kSplashWidth, kSplashHeight, scale);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline whole: its right side runs at 479.5 and
    // fills the last column.
    const QRectF card(0.5, 0.5, kSplashWidth - 1, kSplashHeight - 1);
    // The gradient runs from (0, 0) to (192, 280), so the shade slants; beyond its end, towards
    // the bottom right corner, the last colour simply continues.
    QLinearGradient shade(0, 0, kSplashWidth * 0.4, kSplashHeight);
    shade.setColorAt(0, kBrandTop.lighter(112));
    shade.setColorAt(1, kBrandBottom);
    p.setPen(QPen(kBrandBottom.darker(130), 1));
    p.setBrush(shade);
    p.drawRoundedRect(card, 22, 22);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 30));
    // Centred on the emblem's box, 48 to 188 across and 70 to 210 down, and 14 pixels wider on
    // each side.
    p.drawEllipse(QPointF(118, 140), 84, 84);
    DrawGlyph(p, Glyph::Emblem, QRectF(48, 70, 140, 140));

    p.setFont(ArtFont(52, true));
    p.setPen(kBrandText);
    p.drawText(QRectF(220, 70, 250, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dovrel"));
    p.setFont(ArtFont(22, false));
    p.setPen(kBrandSoftText);
    p.drawText(QRectF(222, 132, 250, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("for Adobe PDF"));
    p.fillRect(QRectF(222, 172, 200, 2), kActionArea);
    p.setFont(ArtFont(14, false));
    p.setPen(kBrandText);
    p.drawText(QRectF(222, 182, 250, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PDF document repair"));
    p.setFont(ArtFont(12, false));
    p.setPen(kBrandSoftText);
    p.drawText(QRectF(222, 236, 240, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 1.0"));
    return art;
}

// Every length is a share of the size, so 32 at twice the density is the same drawing as 64 at
// single density. At 256 the card starts about 10 pixels in, leaving a clear margin.
QImage ProgramIcon(int size)
{
    QImage icon = Canvas(size, size, 1);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = size * 0.2;
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, kBrandTop.lighter(115));
    shade.setColorAt(1, kBrandBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92), r, r);
    DrawGlyph(p, Glyph::Emblem, QRectF(size * 0.1, size * 0.1, size * 0.8, size * 0.8));
    return icon;
}

} // namespace

bool WriteSplashPicture(const QString& folder)
{
    // The card's own edge colour blends its rounded corners; the window shape cuts the rest.
    return SaveBitmaps(QDir(folder).filePath(QStringLiteral("Flash.bmp")),
                       [](int scale) { return Keyed(SplashArtwork(scale), kSplashKey, kBrandBottom); });
}

bool WriteProgramIcon(const QString& appFolder)
{
    // Saving creates no folders, so appFolder must exist already.
    return ProgramIcon(256).save(QDir(appFolder).filePath(QStringLiteral("Dovrel_Pdf.png")), "PNG");
}

bool WriteIconTheme(const QString& folder)
{
    // A failure is remembered but does not stop the loop: the other sizes are still attempted, and
    // the result is true only when all succeeded.
    bool written = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // "<n>x<n>@2" holds the icon of that size for screens of twice the density, painted at
        // twice as many pixels rather than left to the desktop to enlarge.
        for (int scale : {1, kHighDensityScale}) {
            const QString sizeFolder = scale == 1 ? QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size)
                                                  : QStringLiteral("%1/%2x%2@%3/apps").arg(folder).arg(size).arg(scale);
            // An existing folder counts as success, so the icons can be written again over earlier
            // ones.
            written &= QDir().mkpath(sizeFolder);
            written &=
                ProgramIcon(size * scale).save(QDir(sizeFolder).filePath(QStringLiteral("dovrel-pdf.png")), "PNG");
        }
    }
    return written;
}
