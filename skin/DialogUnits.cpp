/*
 * Chooses the dialog font and turns dialog units into pixels by way of that font's measured base
 * units.
 */
#include "skin/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>

namespace {

// Sans fonts whose metrics come closest to those the dialog layouts were drawn for, best first.
const char* const kDialogFontFamilies[] = {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
constexpr int kDialogFontPointSize = 8;

DialogBaseUnits MeasureBaseUnits(const QFontMetrics& metrics)
{
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded to the nearest pixel: (width / 26 + 1) / 2.
    const int averageWidth = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    // An advance of 338 gives 338 / 26 = 13, then 14 / 2 = 7.
    return {averageWidth, metrics.height()};
}

} // namespace

int DialogBaseUnits::ToPixelsX(int dluX) const
{
    // Multiplied before dividing, to lose less: 7 units at baseX 6 give 42 / 4 = 10 pixels.
    return dluX * baseX / 4;
}

int DialogBaseUnits::ToPixelsY(int dluY) const
{
    return dluY * baseY / 8;
}

QSize DialogBaseUnits::ToPixels(QSize dlu) const
{
    return {ToPixelsX(dlu.width()), ToPixelsY(dlu.height())};
}

QRect DialogBaseUnits::ToPixels(QRect dlu) const
{
    // Position and size are cut to whole pixels separately: at baseX 6, x 1 and width 1 end at
    // pixel 2, though ToPixelsX(2) is 3.
    return {ToPixelsX(dlu.x()), ToPixelsY(dlu.y()), ToPixelsX(dlu.width()), ToPixelsY(dlu.height())};
}

QFont DialogFont()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kDialogFontFamilies) {
        if (installed.contains(QLatin1String(family)))
            return QFont(QLatin1String(family), kDialogFontPointSize);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(kDialogFontPointSize);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    return MeasureBaseUnits(QFontMetrics(font));
}

DialogBaseUnits BaseUnitsOf(const QFont& font, int dotsPerInch)
{
    // Nothing is painted on this image; it only carries the resolution by which QFontMetrics turns
    // the point size into pixels. 96 dots per inch become 3780 per metre.
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return MeasureBaseUnits(QFontMetrics(font, &device));
}
