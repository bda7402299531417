#include "skin/DialogUnits.h"

int DialogBaseUnits::ToPixelsX(int dluX) const { return dluX * baseX / 4; }
int DialogBaseUnits::ToPixelsY(int dluY) const { return dluY * baseY / 8; }
QSize DialogBaseUnits::ToPixels(QSize dlu) const { return {ToPixelsX(dlu.width()), ToPixelsY(dlu.height())}; }
QRect DialogBaseUnits::ToPixels(QRect dlu) const
{
    return {ToPixelsX(dlu.x()), ToPixelsY(dlu.y()), ToPixelsX(dlu.width()), ToPixelsY(dlu.height())};
}

QFont DialogFont() { return QFont(QStringLiteral("Liberation Sans"), 8); }
DialogBaseUnits BaseUnitsOf(const QFont&) { return {6, 13}; }
DialogBaseUnits BaseUnitsOf(const QFont&, int) { return {6, 13}; }
