#include "skin/BitmapButton.h"

#include "skin/FocusMark.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 2;     // least room between the frame and the contents
constexpr int kCaptionGap = 3; // between the picture and the caption

// The caption as it shows: an access key's "&" is not drawn, "&&" draws one "&".
QString CaptionShown(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
}

// The picture with every pixel of exactly the key colour made see-through.
QImage WithoutKey(const QImage& source, QRgb key)
{
    QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) == 255 && (line[x] & RGB_MASK) == (key & RGB_MASK))
                line[x] = 0;
        }
    }
    return picture;
}

// Loads a picture and its companion, the key colour made see-through in both.
DensityPicture LoadKeyedPicture(const QString& file, QRgb key)
{
    return DensityPicture::Load(file).Mapped([key](const QImage& picture) { return WithoutKey(picture, key); });
}

// A disabled picture: its shape embossed (a light copy one logical pixel down and right), under
// a greyed, faded copy of the picture.
QImage DisabledPicture(const QImage& shown, const QPalette& palette)
{
    // Composed pixel for pixel; the result takes the picture's density back at the end.
    QImage picture = shown;
    picture.setDevicePixelRatio(1.0);
    const int offset = qRound(shown.devicePixelRatio());
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    const QColor faded = palette.color(QPalette::Disabled, QPalette::Button);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = (qGray(line[x]) + faded.lightness()) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    QImage light(picture.size(), QImage::Format_ARGB32);
    light.fill(palette.color(QPalette::Light));
    {
        QPainter mask(&light);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawImage(0, 0, picture);
    }
    QImage result(picture.width() + offset, picture.height() + offset, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.drawImage(offset, offset, light);
        painter.drawImage(0, 0, grey);
    }
    result.setDevicePixelRatio(shown.devicePixelRatio());
    return result;
}

void DrawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {}

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void BitmapButton::DrawTransparent()
{
    m_bTransparent = true;
    setAutoFillBackground(false);
}

void BitmapButton::SetBitmaps(const QString& hoverFile, QRgb hoverKey, const QString& normalFile, QRgb normalKey)
{
    m_hoverPicture = LoadKeyedPicture(hoverFile, hoverKey);
    m_normalPicture = LoadKeyedPicture(normalFile, normalKey);
    updateGeometry();
    update();
}

void BitmapButton::SetTooltipText(const QString& text)
{
    setToolTip(text);
}

const DensityPicture& BitmapButton::PictureToShow() const
{
    const bool showHover = isDown() || (m_bHover && isEnabled());
    if (showHover || m_normalPicture.IsNull())
        return m_hoverPicture;
    return m_normalPicture;
}

void BitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (!m_bTransparent)
        painter.fillRect(area, palette().button());

    // Pressed contents move one pixel down and right, as a sunken button's do.
    const int shift = isDown() ? 1 : 0;
    const DensityPicture& picture = PictureToShow();
    const bool hasCaption = !text().isEmpty();

    // Picture and caption side by side, centred together; a caption too long for the button
    // starts right after the picture and is cut at the button's edge.
    const int captionWidth = hasCaption ? fontMetrics().horizontalAdvance(CaptionShown(text())) : 0;
    const int gap = hasCaption && !picture.IsNull() ? kCaptionGap : 0;
    const int contentsWidth = picture.Size().width() + gap + captionWidth;
    const int left = qMax(kMargin, (area.width() - contentsWidth) / 2) + shift;
    const QPoint pictureTopLeft(left, (area.height() - picture.Size().height()) / 2 + shift);
    if (!picture.IsNull()) {
        // Between the two densities (a ratio of 1.5) the companion is drawn reduced, smoothly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& shown = picture.For(painter);
        painter.drawImage(pictureTopLeft, isEnabled() ? shown : DisabledPicture(shown, palette()));
    }

    if (hasCaption) {
        const int captionLeft = left + picture.Size().width() + gap;
        const QRect captionRect(captionLeft, shift, area.width() - captionLeft, area.height());
        const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic;
        if (!isEnabled()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(captionRect.translated(1, 1), flags, text());
        }
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(captionRect, flags, text());
    }

    if (isDown())
        DrawFrame(painter, area, palette().color(QPalette::Dark), palette().color(QPalette::Light));
    else if (m_bHover && isEnabled())
        DrawFrame(painter, area, palette().color(QPalette::Light), palette().color(QPalette::Dark));

    if (hasFocus() && m_bKeyboardFocus)
        DrawFocusMark(painter, area.adjusted(2, 2, -2, -2), palette());
}

void BitmapButton::enterEvent(QEnterEvent* event)
{
    m_bHover = true;
    update();
    QPushButton::enterEvent(event);
}

void BitmapButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QPushButton::leaveEvent(event);
}

void BitmapButton::hideEvent(QHideEvent* event)
{
    // A window that goes away under the mouse gets no leave event: a dialog shown again would
    // still wear the hover frame where the mouse was when it closed. If the mouse is there when
    // it shows, the window system reports the enter again.
    m_bHover = false;
    QPushButton::hideEvent(event);
}

void BitmapButton::focusInEvent(QFocusEvent* event)
{
    // The focus given back as the window comes to the front again (after a dialog or a menu)
    // wears the mark it wore before.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_bKeyboardFocus = ShowsFocusMark(event->reason());
    QPushButton::focusInEvent(event);
}

void BitmapButton::keyPressEvent(QKeyEvent* event)
{
    // A push button takes Enter only as its dialog's default; the platform's buttons take it
    // whenever they have the focus, whatever the default.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void SetUpButton(BitmapButton* button, const QString& normalFile, const QString& hoverFile, const QString& tooltip)
{
    button->DrawTransparent();
    button->SetBitmaps(hoverFile, kHoverKeyColour, normalFile, kNormalKeyColour);
    button->SetTooltipText(tooltip);
}
