/*
 * Fits texts to labels by shortening or widening.
 */
#include "skin/LabelText.h"

#include <QLabel>

void SetPathText(QLabel* label, const QString& path)
{
    // Cut for the label's present width; a later resize needs another call.
    label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, label->width()));
    label->setToolTip(path);
}

void FitRowToTexts(std::initializer_list<QLabel*> row, int shift)
{
    for (QLabel* label : row) {
        label->move(label->x() + shift, label->y());
        const int missing = label->sizeHint().width() - label->width();
        if (missing > 0) {
            label->resize(label->width() + missing, label->height());
            // A label 10 pixels short pushes all later ones 10 further right.
            shift += missing;
        }
    }
}
