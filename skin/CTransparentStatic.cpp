#include "skin/CTransparentStatic.h"

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent)
{
    // Without a background of its own, every repaint of the label first repaints the dialog
    // behind it: a new text never sits on the remains of the old one.
    setAutoFillBackground(false);
    // Laid out as the platform's static texts are: from the top left, wrapped at word breaks.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}
