#include "DialogSkins.h"

#include "ArtPalette.h"
#include "Glyphs.h"
#include "KeyedPicture.h"
#include "SkinCanvas.h"

#include <QDir>

#include <functional>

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
QImage ProgressSkin(QSize templateSize, int bandTopDlu, const DialogBaseUnits& units, int scale)
{
    SkinCanvas canvas(templateSize, units, scale);
    canvas.Background();
    canvas.TopAccent();
    canvas.ActionBand(0, bandTopDlu);
    return canvas.Finish();
}

// Main window, template 102 (484 x 290): the file buttons on a panel right of the list, clear
// of the window's edge, and Repair in the bottom band.
QImage MainWindowSkin(const DialogBaseUnits& units, int scale)
{
    SkinCanvas canvas(QSize(484, 290), units, scale);
    PaintWindowFrame(canvas, 1);
    canvas.ActionPanel(412, 70, 481, 190);
    canvas.ActionBand(140, 262);
    canvas.Text(150, 196, QStringLiteral("Add the damaged PDF files with Browse, then press Repair:"), 12, kMutedText);
    canvas.Text(150, 206, QStringLiteral("each file is rebuilt and shown before anything is saved."), 12, kMutedText);
    return canvas.Finish();
}

// Preview window, template 130 (484 x 290): the document viewer in the middle and the stepping
// and saving buttons in the bottom band.
QImage PreviewSkin(const DialogBaseUnits& units, int scale)
{
    SkinCanvas canvas(QSize(484, 290), units, scale);
    PaintWindowFrame(canvas, 2);
    canvas.ActionBand(140, 242);
    return canvas.Finish();
}

// About box, template 100 (264 x 188): the brand panel on the left, the product's name above
// the version line, the OK button in the bottom band.
QImage AboutSkin(const DialogBaseUnits& units, int scale)
{
    SkinCanvas canvas(QSize(264, 188), units, scale);
    canvas.Background();
    canvas.TopAccent();
    canvas.BrandPanel(86, 0);
    PaintBrand(canvas, 21, 28, 72);
    canvas.Text(94, 14, QStringLiteral("Dovrel for Adobe PDF"), 19, kSlateText, true);
    canvas.ActionBand(86, 154);
    return canvas.Finish();
}

// Completion dialog, template 134 (186 x 73): a check mark beside the message, OK in the band.
// The tick of a run that saved every file, the warning of one that did not.
QImage CompletionSkin(const DialogBaseUnits& units, int scale, Glyph mark)
{
    SkinCanvas canvas(QSize(186, 73), units, scale);
    canvas.Background();
    canvas.TopAccent();
    DrawGlyph(canvas.Painter(), mark, QRectF(canvas.Pixels(16, 18), QSizeF(26, 26)));
    canvas.ActionBand(0, 52);
    return canvas.Finish();
}

} // namespace

bool WriteDialogSkins(const QString& folder, const DialogBaseUnits& units)
{
    struct SkinFile {
        const char* name;
        std::function<QImage(int scale)> paint;
    };
    const SkinFile files[] = {
        {"Browse.bmp", [&](int scale) { return MainWindowSkin(units, scale); }},
        {"Preview.bmp", [&](int scale) { return PreviewSkin(units, scale); }},
        {"AboutUs.bmp", [&](int scale) { return AboutSkin(units, scale); }},
        {"ViewLog.bmp", [&](int scale) { return CompletionSkin(units, scale, Glyph::Ok); }},
        {"ViewLogUnsaved.bmp", [&](int scale) { return CompletionSkin(units, scale, Glyph::Warning); }},
        // Analysis, template 1010 (214 x 97), and File Saving, template 132 (348 x 193).
        {"ProgressBar.bmp", [&](int scale) { return ProgressSkin(QSize(214, 97), 70, units, scale); }},
        {"SaveFile.bmp", [&](int scale) { return ProgressSkin(QSize(348, 193), 160, units, scale); }},
    };
    const QDir out(folder);
    bool written = true;
    for (const SkinFile& file : files)
        written &= SaveBitmaps(out.filePath(QLatin1String(file.name)), file.paint);
    return written;
}
