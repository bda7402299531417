/*
 * Two tables pair a bitmap name with a glyph and a look, and one loop per table hands a paint
 * callback to SaveBitmaps, which runs it at two scales. The callback draws on a transparent
 * Canvas, greys the art for the inactive look and ends in Keyed, which swaps transparency for a
 * key colour. That order matters: greying after keying would alter the key pixels too, and they
 * would no longer match.
 */
#include "ButtonPictures.h"

#include "ArtPalette.h"
#include "Glyphs.h"
#include "KeyedPicture.h"

#include <QDir>
#include <QPainter>
#include <QRgb>

using namespace ArtPalette;

namespace {

// The key colours the program makes see-through: hover pictures and normal pictures.
const QColor kHoverKey(189, 230, 231);
const QColor kNormalKey(2, 2, 2);

// Tool buttons are 34 x 28 dialog units (51 x 42 pixels): the picture leaves room for the frame.
constexpr int kToolWidth = 46;
constexpr int kToolHeight = 38;
// Text buttons are 14 dialog units high: a small icon beside the caption.
constexpr int kTextIcon = 16;

enum class Look { Normal, Hover, Inactive };

QColor ToolbarMatte()
{
    // Keyed blends soft edges against one flat colour, but the toolbar is a gradient, so the
    // midpoint is the closest fit over its height: (252, 254, 254) and (224, 240, 241) give (238,
    // 247, 247).
    return QColor((kToolbarTop.red() + kToolbarBottom.red()) / 2, (kToolbarTop.green() + kToolbarBottom.green()) / 2,
                  (kToolbarTop.blue() + kToolbarBottom.blue()) / 2);
}

// A tool button picture: the icon with its name under it. The hover look lifts it onto a tile.
QImage ToolPicture(Glyph glyph, const QString& label, Look look, int scale)
{
    // The canvas carries the scale as its device pixel ratio, so the coordinates below stay in
    // unscaled pixels at both densities.
    QImage art = Canvas(kToolWidth, kToolHeight, scale);
    {
        // The inner block ends the painter before the image is read and replaced; an image must
        // not be reassigned while a painter is still active on it.
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        if (look == Look::Hover) {
            QLinearGradient tile(0, 0, 0, kToolHeight);
            tile.setColorAt(0, QColor(255, 255, 255));
            tile.setColorAt(1, QColor(222, 242, 243));
            p.setPen(QPen(kActionLine, 1));
            p.setBrush(tile);
            // The half-pixel inset puts the 1-wide pen on whole pixels: its left edge covers 0 to
            // 1, its right edge 45 to 46.
            p.drawRoundedRect(QRectF(0.5, 0.5, kToolWidth - 1, kToolHeight - 1), 4, 4);
        }
        // The icon spans x 11 to 35 and y 1 to 25, so the label's box, starting at 25, touches it
        // without overlap.
        DrawGlyph(p, glyph, QRectF((kToolWidth - 24) / 2.0, 1, 24, 24));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(look == Look::Hover ? kTealDark : kSlateText);
        p.drawText(QRectF(0, 25, kToolWidth, 12), Qt::AlignHCenter | Qt::AlignVCenter, label);
    }
    if (look == Look::Inactive)
        art = Greyed(art);
    // Inactive pictures share the hover key; just the normal look uses the near-black one. The
    // matte is the toolbar's in all three looks.
    return Keyed(art, look == Look::Normal ? kNormalKey : kHoverKey, ToolbarMatte());
}

// A text button picture: the icon alone, on the action area's colour (the hover key colour).
QImage TextPicture(Glyph glyph, Look look, int scale)
{
    QImage art = Canvas(kTextIcon, kTextIcon, scale);
    {
        QPainter p(&art);
        DrawGlyph(p, glyph, QRectF(0, 0, kTextIcon, kTextIcon));
    }
    if (look == Look::Inactive)
        art = Greyed(art);
    // Key and matte are the same colour here, so soft edges fade into the very colour that fills
    // the background.
    return Keyed(art, kHoverKey, kActionArea);
}

struct ToolPictureFile {
    const char* name;
    Glyph glyph;
    const char* label;
    Look look;
};

struct TextPictureFile {
    const char* name;
    Glyph glyph;
    Look look;
};

// The look comes from the third column, never from the file name. Help, About and Exit have no
// inactive row.
const ToolPictureFile kToolPictures[] = {
    {"Open.bmp", Glyph::Open, "Open", Look::Normal},
    {"OpenA.bmp", Glyph::Open, "Open", Look::Hover},
    {"OpenD.bmp", Glyph::Open, "Open", Look::Inactive},
    {"SaveCurrent.bmp", Glyph::SaveCurrent, "Save", Look::Normal},
    {"SaveCurrentA.bmp", Glyph::SaveCurrent, "Save", Look::Hover},
    {"SaveCurrentD.bmp", Glyph::SaveCurrent, "Save", Look::Inactive},
    {"SaveAll.bmp", Glyph::SaveAll, "Save All", Look::Normal},
    {"SaveAllA.bmp", Glyph::SaveAll, "Save All", Look::Hover},
    {"SaveAllD.bmp", Glyph::SaveAll, "Save All", Look::Inactive},
    {"Help.bmp", Glyph::Help, "Help", Look::Normal},
    {"HelpA.bmp", Glyph::Help, "Help", Look::Hover},
    {"AboutUsBT.bmp", Glyph::About, "About", Look::Normal},
    {"AboutUsBTA.bmp", Glyph::About, "About", Look::Hover},
    {"ExitBT.bmp", Glyph::Exit, "Exit", Look::Normal},
    {"ExitBTA.bmp", Glyph::Exit, "Exit", Look::Hover},
};

// The suffix differs from the tool pictures: "-a" marks the normal look here, while a trailing "A"
// there marks the hover look.
const TextPictureFile kTextPictures[] = {
    {"repair.bmp", Glyph::Repair, Look::Normal},
    {"browseBt.bmp", Glyph::Browse, Look::Normal},
    {"clearselected-a.bmp", Glyph::ClearSelected, Look::Normal},
    {"clearselected-d.bmp", Glyph::ClearSelected, Look::Inactive},
    {"clearall-a.bmp", Glyph::ClearAll, Look::Normal},
    {"clearall-d.bmp", Glyph::ClearAll, Look::Inactive},
    // The main window's first set-up names this spelling of the inactive Clear All picture.
    {"clear-all-d.bmp", Glyph::ClearAll, Look::Inactive},
    {"back.bmp", Glyph::Back, Look::Normal},
    {"SaveC-a.bmp", Glyph::SaveCurrent, Look::Normal},
    {"SaveAll-a.bmp", Glyph::SaveAll, Look::Normal},
    {"nextfile-a.bmp", Glyph::NextFile, Look::Normal},
    {"nextfile-d.bmp", Glyph::NextFile, Look::Inactive},
    {"backfile-a.bmp", Glyph::BackFile, Look::Normal},
    {"backfile-d.bmp", Glyph::BackFile, Look::Inactive},
    {"stop.bmp", Glyph::Stop, Look::Normal},
    {"pause.bmp", Glyph::Pause, Look::Normal},
    {"resume.bmp", Glyph::Resume, Look::Normal},
    {"ok.bmp", Glyph::Ok, Look::Normal},
};

} // namespace

bool WriteButtonPictures(const QString& folder)
{
    const QDir out(folder);
    bool written = true;
    for (const ToolPictureFile& file : kToolPictures) {
        // The &= does not short-circuit, so one failed file still lets the rest be written, and
        // the result stays false.
        written &= SaveBitmaps(out.filePath(QLatin1String(file.name)), [&file](int scale) {
            return ToolPicture(file.glyph, QLatin1String(file.label), file.look, scale);
        });
    }
    for (const TextPictureFile& file : kTextPictures) {
        written &= SaveBitmaps(out.filePath(QLatin1String(file.name)),
                               [&file](int scale) { return TextPicture(file.glyph, file.look, scale); });
    }
    return written;
}
