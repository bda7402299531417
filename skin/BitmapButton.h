#pragma once

#include "skin/DensityPicture.h"

#include <QImage>
#include <QPushButton>
#include <QRgb>

// Key colours of the button pictures: pixels of exactly this colour are not drawn.
inline constexpr QRgb kHoverKeyColour = qRgb(189, 230, 231);
inline constexpr QRgb kNormalKeyColour = qRgb(2, 2, 2);

// A flat push button that shows a picture, switches it while the mouse is over it, and lets
// the dialog's skin show around it.
//
// The normal picture shows while the mouse is outside and the button is not pressed; the hover
// picture shows while the mouse is over it or it is pressed, and in every state when there is
// no normal picture. A thin raised frame is drawn on hover, a sunken one while pressed; a
// disabled button shows its picture greyed and embossed. A caption is drawn to the right of the
// picture, its access key underlined. A click is the ordinary clicked() signal; Enter clicks the
// button that has the focus, as Space does. Each picture is laid out at its file's size;
// on a denser screen its companion (skin/DensityPicture.h) is drawn there instead.
class BitmapButton : public QPushButton {
    Q_OBJECT

public:
    explicit BitmapButton(QWidget* parent = nullptr);
    explicit BitmapButton(const QString& caption, QWidget* parent = nullptr);

    // From now on the button paints no background of its own: what lies behind it shows.
    // Without it the button fills its face with the palette's button colour.
    void DrawTransparent();
    bool IsTransparent() const { return m_bTransparent; }

    // Loads both pictures (full paths; "" = no picture) with their companions and makes their
    // key colours see-through.
    // A file that cannot be loaded gives no picture; nothing is reported. Repaints the button.
    void SetBitmaps(const QString& hoverFile, QRgb hoverKey, const QString& normalFile, QRgb normalKey);

    // The tooltip shown when the mouse rests over the button.
    void SetTooltipText(const QString& text);

    bool IsHovered() const { return m_bHover; }
    const QImage& HoverPicture() const { return m_hoverPicture.Base(); }
    const QImage& NormalPicture() const { return m_normalPicture.Base(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const DensityPicture& PictureToShow() const;

    DensityPicture m_hoverPicture;
    DensityPicture m_normalPicture;
    bool m_bTransparent = false;
    bool m_bHover = false;
    bool m_bKeyboardFocus = false;
};

// The program's set-up of a bitmap button: transparent drawing, then the hover picture with
// kHoverKeyColour and the normal picture with kNormalKeyColour (full paths; "" = none), then
// the tooltip. Used again whenever a button's look changes.
void SetUpButton(BitmapButton* button, const QString& normalFile, const QString& hoverFile, const QString& tooltip);
