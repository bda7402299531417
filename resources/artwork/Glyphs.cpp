#include "Glyphs.h"

#include "ArtPalette.h"

#include <QPainter>
#include <QPainterPath>

using namespace ArtPalette;

namespace {

constexpr qreal kOutline = 1.3;

QPen Outline(const QColor& colour, qreal width = kOutline)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Shape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& edge)
{
    p.setPen(Outline(edge));
    p.setBrush(fill);
    p.drawPath(path);
}

// A round badge with a white mark: the help, about and media glyphs share it.
void Disc(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour)
{
    // The highlight sits up and left of the centre. For radius 10 the offset is 3.3 each way and
    // the gradient reaches 16, beyond the farthest rim point at about 14.7, so the shading runs
    // smoothly to the edge.
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.6);
    shade.setColorAt(0, colour.lighter(125));
    shade.setColorAt(1, colour);
    p.setPen(Outline(colour.darker(135)));
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
}

void WhiteMark(QPainter& p, qreal width)
{
    // Sets up the painter for the strokes that follow and draws nothing itself. It must come after
    // Disc, which leaves its own dark pen and gradient brush behind.
    p.setPen(QPen(kPaper, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void Letter(QPainter& p, const QRectF& box, const QString& letter, qreal size)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // A pixel size is counted in the painter's logical units, so the letter scales with the grid.
    // It has to be an integer, hence the rounding.
    font.setPixelSize(qRound(size));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kPaper);
    p.drawText(box, Qt::AlignCenter, letter);
}

void Document(QPainter& p, const QRectF& sheet)
{
    // The fold follows the sheet's width: 4.8 units for the 15-wide emblem page, 4.48 for the
    // 14-wide one.
    const qreal fold = sheet.width() * 0.32;
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    Shape(p, page, kPaper, kPaperEdge);
    QPainterPath corner;
    // The path is left open: filling closes it implicitly, but the pen strokes just the two inner
    // edges, as the page outline has already drawn the diagonal.
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    Shape(p, corner, kSteel, kPaperEdge);
    p.setPen(QPen(kSteel.darker(115), 1.0));
    // The text lines start under the fold, so none crosses the turned corner. On the emblem page
    // they run from 8.3 in steps of 2.6 while below 19.5, which gives five lines.
    for (qreal y = sheet.top() + fold + 2; y < sheet.bottom() - 2; y += 2.6)
        p.drawLine(QPointF(sheet.left() + 2.5, y), QPointF(sheet.right() - 2.5, y));
}

void Folder(QPainter& p)
{
    QPainterPath back;
    back.moveTo(2, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(20, 8);
    back.lineTo(20, 19);
    back.lineTo(2, 19);
    back.closeSubpath();
    Shape(p, back, kAmber.darker(108), kAmberDark);
    // The front leaf shares its bottom edge with the back and leans 2.5 units to the right at the
    // top, leaving the back visible above it as an open folder.
    QPainterPath front;
    front.moveTo(4.5, 11);
    front.lineTo(22.5, 11);
    front.lineTo(20, 19);
    front.lineTo(2, 19);
    front.closeSubpath();
    Shape(p, front, kAmber, kAmberDark);
}

void Floppy(QPainter& p, const QPointF& at, const QColor& body)
{
    // The disk is always 16 units wide and high, so a start of 4 centres it in the grid, and a
    // start of 6.5 ends at 22.5.
    const QRectF box(at, QSizeF(16, 16));
    QPainterPath disk;
    disk.moveTo(box.topLeft());
    disk.lineTo(box.right() - 3, box.top());
    disk.lineTo(box.right(), box.top() + 3);
    disk.lineTo(box.bottomRight());
    disk.lineTo(box.bottomLeft());
    disk.closeSubpath();
    Shape(p, disk, body, body.darker(145));
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    p.drawRect(QRectF(box.left() + 3.5, box.top() + 1, 8, 5));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(box.left() + 8.5, box.top() + 2, 2, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(box.left() + 2.5, box.top() + 9, 11, 6));
}

void Badge(QPainter& p, const QColor& colour, bool plus)
{
    // Sits in the lower right corner, over whatever was drawn before. With its outline it reaches
    // about 23.4, still inside the grid.
    Disc(p, QPointF(17.5, 17.5), 5.2, colour);
    WhiteMark(p, 1.8);
    p.drawLine(QPointF(15, 17.5), QPointF(20, 17.5));
    if (plus)
        p.drawLine(QPointF(17.5, 15), QPointF(17.5, 20));
}

void Cross(QPainter& p, const QColor& colour)
{
    Disc(p, QPointF(17.5, 17.5), 5.2, colour);
    WhiteMark(p, 1.8);
    p.drawLine(QPointF(15.6, 15.6), QPointF(19.4, 19.4));
    p.drawLine(QPointF(19.4, 15.6), QPointF(15.6, 19.4));
}

void Arrow(QPainter& p, bool forward)
{
    Disc(p, QPointF(12, 12), 10, kTeal);
    WhiteMark(p, 2.4);
    // Mirrors the arrow about x = 12: forward runs from 7 to a tip at 17 with the barbs at 13,
    // backward from 17 to a tip at 7 with the barbs at 11.
    const qreal d = forward ? 1 : -1;
    p.drawLine(QPointF(12 - 5 * d, 12), QPointF(12 + 5 * d, 12));
    p.drawPolyline(QPolygonF{QPointF(12 + 1 * d, 8), QPointF(12 + 5 * d, 12), QPointF(12 + 1 * d, 16)});
}

void ReturnArrow(QPainter& p)
{
    QPainterPath bend;
    bend.moveTo(19.5, 20);
    bend.lineTo(19.5, 13);
    bend.cubicTo(19.5, 9, 17, 8, 13.5, 8);
    bend.lineTo(6.5, 8);
    // The same path is stroked twice: the 3.0 light stroke on the 5.2 dark one leaves a rim of 1.1
    // on both sides. The head is drawn last to hide the shaft's end at 6.5.
    p.setPen(QPen(kTealDark, 5.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bend);
    p.setPen(QPen(kTeal.lighter(110), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bend);
    QPainterPath head;
    head.moveTo(2, 8);
    head.lineTo(8.5, 2.5);
    head.lineTo(8.5, 13.5);
    head.closeSubpath();
    Shape(p, head, kTeal.lighter(110), kTealDark);
}

void Wrench(QPainter& p)
{
    p.save();
    // The wrench is built upright around the origin. Turning it by 45 degrees clockwise then
    // swings the head to the upper right and the handle to the lower left.
    p.translate(12, 12);
    p.rotate(45);
    QPainterPath tool;
    tool.addRoundedRect(QRectF(-1.9, -3, 3.8, 14), 1.6, 1.6);
    QPainterPath head;
    head.addEllipse(QPointF(0, -6.5), 5.2, 5.2);
    QPainterPath jaw;
    jaw.addRect(QRectF(-1.8, -13, 3.6, 6.2));
    // Uniting handle and head first gives a single outline without inner edges. The jaw starts at
    // -13, above the head's top at -11.7, so the cut opens through the rim instead of making a
    // hole.
    tool = tool.united(head).subtracted(jaw);
    Shape(p, tool, kTeal, kTealDark);
    p.restore();
}

void Trash(QPainter& p)
{
    QPainterPath bin;
    bin.moveTo(5.5, 7.5);
    bin.lineTo(18.5, 7.5);
    bin.lineTo(17, 21);
    bin.lineTo(7, 21);
    bin.closeSubpath();
    Shape(p, bin, kSteel, kSlate);
    p.setPen(QPen(kSlate, 1.2, Qt::SolidLine, Qt::RoundCap));
    for (qreal x : {9.5, 12.0, 14.5})
        p.drawLine(QPointF(x, 10), QPointF(x, 18.5));
    p.setPen(Outline(kSlate));
    p.setBrush(kSteel.darker(108));
    // The lid comes after the bin so that it covers the bin's upper outline at 7.5.
    p.drawRoundedRect(QRectF(3.5, 4.5, 17, 3), 1, 1);
    p.drawRoundedRect(QRectF(9.5, 2.5, 5, 2), 0.8, 0.8);
}

void Door(QPainter& p)
{
    p.setPen(Outline(kSlate));
    p.setBrush(kSteel);
    p.drawRect(QRectF(3, 2.5, 11, 19));
    QPainterPath leaf;
    // The leaf's left edge lies on the frame's, while its free edge is 2.5 units lower, which
    // makes the door look swung open.
    leaf.moveTo(3, 2.5);
    leaf.lineTo(10, 5);
    leaf.lineTo(10, 24);
    leaf.lineTo(3, 21.5);
    leaf.closeSubpath();
    Shape(p, leaf, kBlue, kBlueDark);
    p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(13, 12), QPointF(21.5, 12));
    p.drawPolyline(QPolygonF{QPointF(18, 8.5), QPointF(21.5, 12), QPointF(18, 15.5)});
}

void Emblem(QPainter& p)
{
    Document(p, QRectF(3.5, 1.5, 15, 20));
    // A plaster across the page: the mark of a document made whole again.
    p.save();
    // The plaster is drawn around the origin and tilted 35 degrees counterclockwise over the page.
    // The local save and restore confines the tilt to it.
    p.translate(12.5, 13);
    p.rotate(-35);
    p.setPen(Outline(kTealDark, 1.0));
    p.setBrush(kTeal);
    p.drawRoundedRect(QRectF(-10, -3, 20, 6), 2.6, 2.6);
    p.setBrush(kActionArea);
    p.drawRect(QRectF(-3.2, -3, 6.4, 6));
    p.restore();
}

} // namespace

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& square)
{
    QPainter& p = painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(square.topLeft());
    p.scale(square.width() / 24.0, square.height() / 24.0);
    switch (glyph) {
    case Glyph::Open:
        Folder(p);
        break;
    case Glyph::SaveCurrent:
        Floppy(p, QPointF(4, 4), kBlue);
        break;
    case Glyph::SaveAll:
        Floppy(p, QPointF(1.5, 1.5), kBlue.lighter(135));
        Floppy(p, QPointF(6.5, 6.5), kBlue);
        break;
    case Glyph::Help:
        Disc(p, QPointF(12, 12), 10, kTeal);
        Letter(p, QRectF(2, 2, 20, 20.5), QStringLiteral("?"), 15);
        break;
    case Glyph::About:
        Disc(p, QPointF(12, 12), 10, kBlue);
        Letter(p, QRectF(2, 2, 20, 20.5), QStringLiteral("i"), 15);
        break;
    case Glyph::Exit:
        Door(p);
        break;
    case Glyph::Back:
        ReturnArrow(p);
        break;
    case Glyph::NextFile:
        Arrow(p, true);
        break;
    case Glyph::BackFile:
        Arrow(p, false);
        break;
    case Glyph::Stop:
        Disc(p, QPointF(12, 12), 10, kRed);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(7.5, 7.5, 9, 9), 1.2, 1.2);
        break;
    case Glyph::Pause:
        Disc(p, QPointF(12, 12), 10, kAmber.darker(112));
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(7.5, 7, 3.2, 10), 0.8, 0.8);
        p.drawRoundedRect(QRectF(13.3, 7, 3.2, 10), 0.8, 0.8);
        break;
    case Glyph::Resume:
        Disc(p, QPointF(12, 12), 10, kGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF{QPointF(9, 6.5), QPointF(17.5, 12), QPointF(9, 17.5)});
        break;
    case Glyph::Repair:
        Wrench(p);
        break;
    case Glyph::Browse:
        Folder(p);
        Badge(p, kGreen, true);
        break;
    case Glyph::ClearSelected:
        Document(p, QRectF(3, 1.5, 14, 18));
        Cross(p, kRed);
        break;
    case Glyph::ClearAll:
        Trash(p);
        break;
    case Glyph::Ok:
        Disc(p, QPointF(12, 12), 10, kGreen);
        WhiteMark(p, 2.6);
        p.drawPolyline(QPolygonF{QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)});
        break;
    case Glyph::Warning:
        Disc(p, QPointF(12, 12), 10, kAmber.darker(112));
        WhiteMark(p, 2.6);
        p.drawLine(QPointF(12, 6.5), QPointF(12, 13));
        p.drawPoint(QPointF(12, 17));
        break;
    case Glyph::Emblem:
        Emblem(p);
        break;
    }
    p.restore();
}
