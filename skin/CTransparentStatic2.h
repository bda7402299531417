#pragma once

#include <QLabel>
#include <QPixmap>

// A label that keeps a copy of the dialog's picture behind it, taken the first time it is
// painted, and paints that copy as its background under every later text. Later changes of the
// dialog's picture under it are not followed.
class CTransparentStatic2 : public QLabel {
    Q_OBJECT

public:
    explicit CTransparentStatic2(QWidget* parent = nullptr);

    bool HasBackgroundCopy() const { return !m_background.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CopyBackground();

    QPixmap m_background;
};
