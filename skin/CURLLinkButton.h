#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

// A push button drawn as underlined link text, with a hand cursor, a hover colour and a
// visited colour.
//
// A mouse click is the ordinary clicked() signal: the dialog opens its own target and calls
// SetVisited(). From the keyboard, Space does nothing and Enter opens the caption text itself
// through the shell (instead of pressing the dialog's default button), then marks the link
// visited.
class CURLLinkButton : public QPushButton {
    Q_OBJECT

public:
    explicit CURLLinkButton(QWidget* parent = nullptr);
    explicit CURLLinkButton(const QString& caption, QWidget* parent = nullptr);

    void SetVisited();
    bool IsVisited() const { return m_bVisited; }
    bool IsHovered() const { return m_bHover; }

    // The colour the caption is drawn in now.
    QColor CurrentTextColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Init();
    bool HandleKey(QKeyEvent* event);
    void OpenLink();
    const QFont& LinkFont();

    QColor m_linkColour;
    QColor m_hoverColour;
    QColor m_disabledColour;
    QFont m_linkFont;
    bool m_bHasLinkFont = false;
    bool m_bHover = false;
    bool m_bVisited = false;
    bool m_bKeyDown = false;
    bool m_bKeyboardFocus = false; // the focus came from the keyboard: its mark shows
};

// Visited colour of every link button.
inline constexpr QRgb kVisitedLinkColour = qRgb(128, 0, 128);
