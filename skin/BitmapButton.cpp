#include "skin/BitmapButton.h"

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {}
BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
void BitmapButton::DrawTransparent() { m_bTransparent = true; }
void BitmapButton::SetBitmaps(const QString& hoverFile, QRgb, const QString& normalFile, QRgb)
{
    m_hoverPicture.load(hoverFile);
    m_normalPicture.load(normalFile);
    update();
}
void BitmapButton::SetTooltipText(const QString& text) { setToolTip(text); }
QSize BitmapButton::sizeHint() const { return QPushButton::sizeHint(); }
void BitmapButton::paintEvent(QPaintEvent* event) { QPushButton::paintEvent(event); }
void BitmapButton::enterEvent(QEnterEvent* event) { m_bHover = true; QPushButton::enterEvent(event); }
void BitmapButton::leaveEvent(QEvent* event) { m_bHover = false; QPushButton::leaveEvent(event); }
void BitmapButton::focusInEvent(QFocusEvent* event) { QPushButton::focusInEvent(event); }
const QImage& BitmapButton::PictureToShow() const { return m_normalPicture.isNull() ? m_hoverPicture : m_normalPicture; }

void SetUpButton(BitmapButton* button, const QString& normalFile, const QString& hoverFile, const QString& tooltip)
{
    button->DrawTransparent();
    button->SetBitmaps(hoverFile, kHoverKeyColour, normalFile, kNormalKeyColour);
    button->SetTooltipText(tooltip);
}
