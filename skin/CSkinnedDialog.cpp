#include "skin/CSkinnedDialog.h"

#include "platform/WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

namespace {

// Edit fields answer like static texts while they cannot be edited: the skin shows behind
// their text. Editable ones keep their own background.
bool IsEditField(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control)
           || qobject_cast<const QPlainTextEdit*>(control);
}

bool IsReadOnlyEdit(const QWidget* control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(control))
        return text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->isReadOnly();
    return false;
}

void SetEditBackground(QWidget* edit, bool seeThrough)
{
    QPalette palette = edit->palette();
    const QPalette standard = QApplication::palette(edit);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool transparent = seeThrough || group == QPalette::Disabled;
        palette.setBrush(group, QPalette::Base,
                         transparent ? QBrush(Qt::transparent) : standard.brush(group, QPalette::Base));
    }
    edit->setPalette(palette);
}

} // namespace

CSkinnedDialog::CSkinnedDialog(QWidget* parent) : QDialog(parent)
{
    SetFrameBoxes(Qt::Dialog, false);
    setFont(DialogFont());
}

void CSkinnedDialog::SetFrameBoxes(Qt::WindowType type, bool minimiseBox)
{
    setWindowFlags(FixedWindowFrame(type, minimiseBox));
}

void CSkinnedDialog::AllowResizing(Qt::WindowType type)
{
    m_bResizable = true;
    setWindowFlags(ResizableWindowFrame(type));
}

void CSkinnedDialog::HideKeepingRun()
{
    // QDialog::setVisible(false) hides and then ends the running exec(); the plain widget hide
    // does only the first.
    QWidget::setVisible(false);
}

bool CSkinnedDialog::LoadSkin(const QString& fullPath)
{
    m_skin = DensityPicture::Load(fullPath);
    update();
    return HasSkin();
}

DialogBaseUnits CSkinnedDialog::BaseUnits() const
{
    return BaseUnitsOf(font());
}

void CSkinnedDialog::SetMenuBar(QMenuBar* menuBar)
{
    m_menuBar = menuBar;
    m_nClientTop = menuBar ? menuBar->sizeHint().height() : 0;
    FitToClientSize();
}

void CSkinnedDialog::SetDialogSizeDlu(int width, int height)
{
    m_clientSize = BaseUnits().ToPixels(QSize(width, height));
    FitToClientSize();
}

void CSkinnedDialog::FitToClientSize()
{
    if (m_clientSize.isValid()) {
        const QSize whole(m_clientSize.width(), m_clientSize.height() + m_nClientTop);
        if (m_bResizable) {
            setMinimumSize(whole);
            resize(whole);
        } else {
            setFixedSize(whole);
        }
    }
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_nClientTop);
}

QSize CSkinnedDialog::LiveGrowth() const
{
    if (!m_clientSize.isValid())
        return {0, 0};
    return QSize(width() - m_clientSize.width(), height() - m_nClientTop - m_clientSize.height()).expandedTo({0, 0});
}

void CSkinnedDialog::PlaceDlu(QWidget* control, int x, int y, int width, int height, const Anchors& anchors)
{
    const QRect place = BaseUnits().ToPixels(QRect(x, y, width, height)).translated(ClientOrigin());
    control->setGeometry(MoveEdges(place, EdgeShifts(m_layoutGrowth, anchors)));
    std::erase_if(m_anchored, [control](const AnchoredControl& a) { return a.control == control; });
    if (!StaysTopLeft(anchors))
        m_anchored.push_back({control, anchors});
}

QLabel* CSkinnedDialog::AddCaptionDlu(const QString& text, int x, int y, int width, int height, const Anchors& anchors)
{
    auto* caption = new QLabel(text, this);
    PlaceDlu(caption, x, y, width, height, anchors);
    caption->resize(qMax(caption->width(), caption->sizeHint().width()), caption->height());
    return caption;
}

void CSkinnedDialog::SetControlId(QWidget* control, int id)
{
    control->setObjectName(QString::number(id));
}

void CSkinnedDialog::paintEvent(QPaintEvent* event)
{
    // The window system has already filled the standard background; the skin goes over it
    // at its natural size, so whatever it does not cover stays standard. Between the two
    // densities (a ratio of 1.5) the companion is drawn reduced, smoothly.
    if (HasSkin()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_bResizable && m_stretchAt.x() >= 0) {
            DrawSkinCutForGrowth(painter);
        } else {
            painter.drawImage(ClientOrigin(), m_skin.For(painter));
            // The edges are drawn on pixel by pixel: smoothing would blend them with what lies beyond.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (m_bResizable)
                ExtendSkinEdges(painter);
        }
    }
    QDialog::paintEvent(event);
}

// The artwork is drawn for the template size: a window grown beyond it goes on with the colours
// of the picture's right and bottom edges (each pixel of the last column drawn on to the right,
// of the last row on down), so bands and panels that reach an edge reach the new one.
void CSkinnedDialog::ExtendSkinEdges(QPainter& painter) const
{
    const QImage& picture = m_skin.For(painter);
    const QSize skin = picture.deviceIndependentSize().toSize();
    const QRect client(ClientOrigin(), QSize(width(), height() - m_nClientTop));
    const QRect covered(ClientOrigin(), skin);
    const int extraWidth = client.right() - covered.right();
    const int extraHeight = client.bottom() - covered.bottom();
    if (extraWidth > 0) // in the picture's own pixels, which may be finer than the window's
        painter.drawImage(QRect(covered.right() + 1, covered.top(), extraWidth, skin.height()), picture,
                          QRect(picture.width() - 1, 0, 1, picture.height()));
    if (extraHeight > 0)
        DrawSkinRow(painter, skin.height() - 1, QRect(0, covered.bottom() + 1, client.width(), extraHeight));
}

void CSkinnedDialog::StretchSkinAt(int xDlu, int yDlu)
{
    m_stretchAt = QPoint(BaseUnits().ToPixelsX(xDlu), BaseUnits().ToPixelsY(yDlu));
    update();
}

// Nine pieces: along each axis the part before the cut stays, the line before the cut is drawn
// on over the growth, and the part from the cut on is drawn shifted by the growth.
void CSkinnedDialog::DrawSkinCutForGrowth(QPainter& painter) const
{
    struct Span {
        int from, length; // in the picture, in logical pixels
        int to, drawn;    // in the client area
        bool drawnOn;     // one line repeated, drawn pixel by pixel
    };
    const auto spans = [](int cut, int skin, int gained) {
        cut = qBound(1, cut, skin);
        gained = qMax(0, gained);
        return std::array<Span, 3>{Span{0, cut, 0, cut, false}, Span{cut - 1, 1, cut, gained, true},
                                   Span{cut, skin - cut, cut + gained, skin - cut, false}};
    };
    const QImage& picture = m_skin.For(painter);
    const double ratio = picture.devicePixelRatio();
    const QSize skin = picture.deviceIndependentSize().toSize();
    const QSize gained = Growth();
    for (const Span& x : spans(m_stretchAt.x(), skin.width(), gained.width())) {
        for (const Span& y : spans(m_stretchAt.y(), skin.height(), gained.height())) {
            if (x.drawn <= 0 || y.drawn <= 0)
                continue;
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !x.drawnOn && !y.drawnOn);
            painter.drawImage(QRectF(ClientOrigin() + QPoint(x.to, y.to), QSize(x.drawn, y.drawn)), picture,
                              QRectF(x.from * ratio, y.from * ratio, x.length * ratio, y.length * ratio));
        }
    }
}

void CSkinnedDialog::DrawSkinRow(QPainter& painter, int row, const QRect& target) const
{
    const QImage& picture = m_skin.For(painter);
    const double ratio = picture.devicePixelRatio();
    const int skinWidth = qRound(picture.width() / ratio);
    const int sourceRow = qBound(0, qRound(row * ratio), picture.height() - 1);
    const int inside = qBound(0, skinWidth - target.left(), target.width());
    if (inside > 0)
        painter.drawImage(QRect(target.topLeft(), QSize(inside, target.height())), picture,
                          QRect(qRound(target.left() * ratio), sourceRow, qRound(inside * ratio), 1));
    if (inside < target.width())
        painter.drawImage(QRect(target.left() + inside, target.top(), target.width() - inside, target.height()),
                          picture, QRect(picture.width() - 1, sourceRow, 1, 1));
}

void CSkinnedDialog::resizeEvent(QResizeEvent* event)
{
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_nClientTop);
    const QSize growth = LiveGrowth();
    for (const AnchoredControl& a : m_anchored) {
        if (a.control)
            a.control->setGeometry(MoveEdges(a.control->geometry(),
                                             EdgeShifts(growth, a.anchors) - EdgeShifts(m_layoutGrowth, a.anchors)));
    }
    m_layoutGrowth = growth;
    QDialog::resizeEvent(event);
}

bool CSkinnedDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished) {
        if (auto* control = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            LetSkinShowThrough(control);
    } else if (event->type() == QEvent::Show) {
        for (QWidget* control : findChildren<QWidget*>())
            LetSkinShowThrough(control);
    }
    return QDialog::event(event);
}

bool CSkinnedDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ReadOnlyChange) {
        if (auto* edit = qobject_cast<QWidget*>(watched))
            SetEditBackground(edit, IsReadOnlyEdit(edit));
    }
    return QDialog::eventFilter(watched, event);
}

void CSkinnedDialog::LetSkinShowThrough(QWidget* control)
{
    if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control)
        || qobject_cast<QAbstractButton*>(control)) {
        control->setAutoFillBackground(false);
    } else if (IsEditField(control)) {
        SetEditBackground(control, IsReadOnlyEdit(control));
        control->installEventFilter(this);
    }
}
