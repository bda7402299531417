#include "skin/CTransparentStatic2.h"

#include <QPainter>

CTransparentStatic2::CTransparentStatic2(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    // Laid out as the platform's static texts are: from the top left, wrapped at word breaks.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

void CTransparentStatic2::paintEvent(QPaintEvent* event)
{
    if (HasBackgroundCopy()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
    } else {
        // The first time, the dialog has just been drawn behind the label: keep that.
        CopyBackground();
    }
    QLabel::paintEvent(event);
}

void CTransparentStatic2::CopyBackground()
{
    QWidget* dialog = parentWidget();
    if (!dialog || width() <= 0 || height() <= 0)
        return;
    QPixmap copy(size());
    copy.fill(Qt::transparent);
    // The dialog's own painting only (its background and skin), not its controls.
    dialog->render(&copy, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_background = copy;
}
