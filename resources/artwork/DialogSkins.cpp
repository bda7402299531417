#include "DialogSkins.h"

#include "ArtPalette.h"
#include "Glyphs.h"
#include "KeyedPicture.h"
#include "SkinCanvas.h"

#include <QDir>

using namespace ArtPalette;

// Every position below is in the dialog units of the dialog's template: the controls it is
// drawn around are placed in the same units.
namespace {

// What the main window and the Preview (both 484 x 290) share: tool buttons on top, the brand
// panel on the left with the steps of a repair, `currentStep` standing out.
void PaintWindowFrame(SkinCanvas& canvas, int currentStep)
{
    canvas.Background();
    canvas.ToolbarBand(32);
    canvas.BrandPanel(140, 32);
    PaintBrand(canvas, 42, 50, 84);
    PaintSteps(canvas, 12, 172, currentStep);
}

// A progress dialog: the accent line on top, its Stop and Pause buttons in the band from
// bandTopDlu down.
QImage ProgressSkin(QSize templateSize, int bandTopDlu, const DialogBaseUnits& units)
{
    SkinCanvas canvas(templateSize, units);
    canvas.Background();
    canvas.TopAccent();
    canvas.ActionBand(0, bandTopDlu);
    return canvas.Finish();
}

// Main window, template 102 (484 x 290): the file buttons on a panel right of the list, clear
// of the window's edge, and Repair in the bottom band.
QImage MainWindowSkin(const DialogBaseUnits& units)
{
    SkinCanvas canvas(QSize(484, 290), units);
    PaintWindowFrame(canvas, 1);
    canvas.ActionPanel(412, 70, 481, 190);
    canvas.ActionBand(140, 262);
    canvas.Text(150, 196, QStringLiteral("Add the damaged PDF files with Browse, then press Repair:"), 12, kMutedText);
    canvas.Text(150, 206, QStringLiteral("each file is rebuilt and shown before anything is saved."), 12, kMutedText);
    return canvas.Finish();
}

// Preview window, template 130 (484 x 290): the document viewer in the middle and the stepping
// and saving buttons in the bottom band.
QImage PreviewSkin(const DialogBaseUnits& units)
{
    SkinCanvas canvas(QSize(484, 290), units);
    PaintWindowFrame(canvas, 2);
    canvas.ActionBand(140, 242);
    return canvas.Finish();
}

// About box, template 100 (264 x 188): the brand panel on the left, the product's name above
// the version line, the OK button in the bottom band.
QImage AboutSkin(const DialogBaseUnits& units)
{
    SkinCanvas canvas(QSize(264, 188), units);
    canvas.Background();
    canvas.TopAccent();
    canvas.BrandPanel(86, 0);
    PaintBrand(canvas, 21, 28, 72);
    canvas.Text(94, 14, QStringLiteral("Dovrel for Adobe PDF"), 19, kSlateText, true);
    canvas.ActionBand(86, 154);
    return canvas.Finish();
}

// Completion dialog, template 134 (186 x 73): a check mark beside the message, OK in the band.
QImage CompletionSkin(const DialogBaseUnits& units)
{
    SkinCanvas canvas(QSize(186, 73), units);
    canvas.Background();
    canvas.TopAccent();
    DrawGlyph(canvas.Painter(), Glyph::Ok, QRectF(canvas.Pixels(16, 18), QSizeF(26, 26)));
    canvas.ActionBand(0, 52);
    return canvas.Finish();
}

} // namespace

bool WriteDialogSkins(const QString& folder, const DialogBaseUnits& units)
{
    const QDir out(folder);
    bool written = true;
    written &= SaveBitmap(MainWindowSkin(units), out.filePath(QStringLiteral("Browse.bmp")));
    written &= SaveBitmap(PreviewSkin(units), out.filePath(QStringLiteral("Preview.bmp")));
    written &= SaveBitmap(AboutSkin(units), out.filePath(QStringLiteral("AboutUs.bmp")));
    written &= SaveBitmap(CompletionSkin(units), out.filePath(QStringLiteral("ViewLog.bmp")));
    // Analysis, template 1010 (214 x 97), and File Saving, template 132 (348 x 193).
    written &= SaveBitmap(ProgressSkin(QSize(214, 97), 70, units), out.filePath(QStringLiteral("ProgressBar.bmp")));
    written &= SaveBitmap(ProgressSkin(QSize(348, 193), 160, units), out.filePath(QStringLiteral("SaveFile.bmp")));
    return written;
}
