/*
 * Paints a dialog skin into one opaque image, converting dialog units to logical pixels so the
 * drawing code is the same at scale 1 and at a higher density. The constructor sizes the picture
 * and opens a painter on it, the methods lay fills and text over each other, and Finish closes the
 * painter and hands the picture out. Later calls cover earlier ones, so Background comes first and
 * bands, panels and text follow. PaintBrand and PaintSteps draw through the same painter, so they
 * too must run before Finish.
 */
#include "SkinCanvas.h"

#include "ArtPalette.h"
#include "Glyphs.h"

using namespace ArtPalette;

namespace {

QFont ArtFont(int pixelSize, bool bold)
{
    // The size is in pixels, not points, so the text keeps its proportion to the artwork whatever
    // resolution the painting device reports.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// An opaque picture of that logical size, `scale` image pixels for each.
QImage Opaque(QSize size, int scale)
{
    // QImage leaves new pixels uninitialised: whatever no fill covers later is undefined.
    QImage picture(size * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    return picture;
}

} // namespace

// The oversize is rounded to whole logical pixels before the scale is applied, so the pictures for
// two scales match exactly: a width of 301 gives 376 at scale 1 and 752 at scale 2. The painter is
// declared after the picture because it opens on it and must be destroyed before it.
SkinCanvas::SkinCanvas(QSize templateSize, DialogBaseUnits units, int scale)
    : m_picture(Opaque(units.ToPixels(templateSize) * kOversize, scale)), m_units(units), m_painter(&m_picture)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
}

QImage SkinCanvas::Finish()
{
    // The painter lets go of the picture before it is copied out; painting after this has no
    // effect.
    m_painter.end();
    return m_picture;
}

QRectF SkinCanvas::Area() const
{
    return QRectF(QPointF(0, 0), m_picture.deviceIndependentSize());
}

QPointF SkinCanvas::Pixels(int xDlu, int yDlu) const
{
    return QPointF(m_units.ToPixelsX(xDlu), m_units.ToPixelsY(yDlu));
}

void SkinCanvas::Background()
{
    QLinearGradient shade(0, 0, 0, Area().height());
    shade.setColorAt(0, kBackgroundTop);
    shade.setColorAt(1, kBackgroundBottom);
    m_painter.fillRect(Area(), shade);
}

void SkinCanvas::TopAccent()
{
    m_painter.fillRect(QRectF(0, 0, Area().width(), 3), kAccentLine);
}

// The line and its shadow lie below the band, so the three pixels under bottomDlu are painted as
// well.
void SkinCanvas::ToolbarBand(int bottomDlu)
{
    const qreal bottom = Pixels(0, bottomDlu).y();
    QLinearGradient shade(0, 0, 0, bottom);
    shade.setColorAt(0, kToolbarTop);
    shade.setColorAt(1, kToolbarBottom);
    m_painter.fillRect(QRectF(0, 0, Area().width(), bottom), shade);
    m_painter.fillRect(QRectF(0, bottom, Area().width(), 1), kToolbarLine);
    m_painter.fillRect(QRectF(0, bottom + 1, Area().width(), 2), QColor(0, 40, 50, 18));
}

void SkinCanvas::BrandPanel(int rightDlu, int topDlu)
{
    // Starting one pixel lower keeps the toolbar's line visible when the panel begins where the
    // toolbar band ends.
    const QPointF topLeft(0, Pixels(0, topDlu).y() + 1);
    const QRectF panel(topLeft, QPointF(Pixels(rightDlu, 0).x(), Area().height()));
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, kBrandTop);
    shade.setColorAt(1, kBrandBottom);
    m_painter.fillRect(panel, shade);
    m_painter.fillRect(QRectF(panel.right() - 2, panel.top(), 2, panel.height()), kAccentLine);
}

void SkinCanvas::ActionBand(int leftDlu, int topDlu)
{
    const QPointF topLeft = Pixels(leftDlu, topDlu);
    m_painter.fillRect(QRectF(topLeft, QPointF(Area().width(), Area().height())), kActionArea);
    m_painter.fillRect(QRectF(topLeft.x(), topLeft.y(), Area().width() - topLeft.x(), 1), kActionLine);
}

void SkinCanvas::ActionPanel(int leftDlu, int topDlu, int rightDlu, int bottomDlu)
{
    m_painter.setPen(QPen(kActionLine, 1));
    m_painter.setBrush(kActionArea);
    // A one-pixel pen straddles its path, so the half-pixel inset puts it on whole pixels: for an
    // edge at 100 the path runs at 100.5 and the line fills 100 to 101.
    m_painter.drawRoundedRect(
        QRectF(Pixels(leftDlu, topDlu), Pixels(rightDlu, bottomDlu)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void SkinCanvas::Text(int xDlu, int yDlu, const QString& text, int pixelSize, QColor colour, bool bold)
{
    m_painter.setFont(ArtFont(pixelSize, bold));
    m_painter.setPen(colour);
    const QPointF at = Pixels(xDlu, yDlu);
    // The box reaches the right edge of the oversized picture and is one and a half font sizes
    // high, room for one line; there is no word wrap.
    m_painter.drawText(QRectF(at, QSizeF(Area().width() - at.x(), pixelSize * 1.5)), Qt::AlignLeft | Qt::AlignTop,
                       text);
}

void PaintBrand(SkinCanvas& canvas, int leftDlu, int topDlu, int emblemPixels)
{
    const QPointF at = canvas.Pixels(leftDlu, topDlu);
    QPainter& p = canvas.Painter();
    // The emblem sits on a soft light disc so it reads on the dark panel.
    const QPointF centre(at.x() + emblemPixels / 2.0, at.y() + emblemPixels / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 34));
    p.drawEllipse(centre, emblemPixels * 0.62, emblemPixels * 0.62);
    DrawGlyph(p, Glyph::Emblem, QRectF(at, QSizeF(emblemPixels, emblemPixels)));

    // All distances follow the emblem's size. For 60 pixels the text starts 72 below the emblem's
    // top, the name is 20 pixels high and the second line begins 24 further down. The boxes reach
    // 40 pixels past the emblem on both sides, which keeps the text centred under it.
    const qreal textTop = at.y() + emblemPixels * 1.2;
    p.setFont(ArtFont(emblemPixels / 3, true));
    p.setPen(kBrandText);
    p.drawText(QRectF(at.x() - 40, textTop, emblemPixels + 80, emblemPixels / 2.2), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Dovrel"));
    // The division drops the fraction, and 11 is the floor for legibility: 84 gives 12, while 70
    // would give 10 and gets 11.
    p.setFont(ArtFont(qMax(11, emblemPixels / 7), false));
    p.setPen(kBrandSoftText);
    p.drawText(QRectF(at.x() - 40, textTop + emblemPixels / 2.5, emblemPixels + 80, emblemPixels / 4),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("for Adobe PDF"));
}

void PaintSteps(SkinCanvas& canvas, int leftDlu, int topDlu, int current)
{
    static const char* const kSteps[] = {"Select the damaged files", "Repair and preview", "Save the rebuilt copies"};
    QPainter& p = canvas.Painter();
    const QPointF at = canvas.Pixels(leftDlu, topDlu);
    for (int i = 0; i < 3; ++i) {
        // Steps count from 1 and the loop from 0; a current outside 1 to 3 lights no step.
        const bool lit = i + 1 == current;
        // Rows are 30 pixels apart, so the second circle is centred 40 below the top. Number and
        // label use boxes of the same height around this centre, which keeps them level.
        const QPointF centre(at.x() + 10, at.y() + i * 30 + 10);
        p.setPen(QPen(lit ? kBrandText : kBrandSoftText, 1.2));
        p.setBrush(lit ? kActionArea : Qt::NoBrush);
        p.drawEllipse(centre, 9, 9);
        p.setFont(ArtFont(11, true));
        p.setPen(lit ? kBrandBottom : kBrandSoftText);
        p.drawText(QRectF(centre.x() - 9, centre.y() - 9, 18, 18), Qt::AlignCenter, QString::number(i + 1));
        p.setFont(ArtFont(12, lit));
        p.setPen(lit ? kBrandText : kBrandSoftText);
        p.drawText(QRectF(at.x() + 26, centre.y() - 9, 200, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QLatin1String(kSteps[i]));
    }
}
