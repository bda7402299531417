#pragma once

#include <QLabel>

// A label without background: the dialog's skin shows behind its text, and a new text is drawn
// over the skin alone, so nothing of an earlier, longer text remains.
class CTransparentStatic : public QLabel {
    Q_OBJECT

public:
    explicit CTransparentStatic(QWidget* parent = nullptr);
};
