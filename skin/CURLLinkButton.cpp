/*
 * Paints a push button as bare caption text and takes Enter and Space away from QPushButton.
 * event() sees input first and hands key events to HandleKey(), which notes a press and calls
 * OpenLink() when Enter is released; mouse input goes on to the base class and ends as clicked().
 * The hover, visited and focus flags set along the way are read only when painting, by
 * paintEvent() and CurrentTextColour().
 */
#include "skin/CURLLinkButton.h"

#include "platform/Shell.h"
#include "skin/FocusMark.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The link font's height in pixels (character cell), weight and underline.
constexpr int kLinkFontCellHeight = 14;

bool IsLinkKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

CURLLinkButton::CURLLinkButton(QWidget* parent) : QPushButton(parent)
{
    Init();
}

CURLLinkButton::CURLLinkButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    Init();
}

void CURLLinkButton::Init()
{
    // Read once at construction, so a later change of the application palette does not reach these
    // three colours.
    const QPalette system = QApplication::palette();
    m_linkColour = system.color(QPalette::Active, QPalette::Highlight);
    m_hoverColour = system.color(QPalette::Active, QPalette::Link);
    m_disabledColour = system.color(QPalette::Disabled, QPalette::Text);
    // Enter belongs to the link, never to the dialog's default button.
    setAutoDefault(false);
    setDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void CURLLinkButton::SetVisited()
{
    m_bVisited = true;
    update();
}

// The order decides: disabled beats hover, and hover beats visited, so a visited link still lights
// up under the mouse.
QColor CURLLinkButton::CurrentTextColour() const
{
    if (!isEnabled())
        return m_disabledColour;
    if (m_bHover)
        return m_hoverColour;
    return m_bVisited ? QColor(kVisitedLinkColour) : m_linkColour;
}

const QFont& CURLLinkButton::LinkFont()
{
    // Built on first use and kept; a font set on the button after that no longer changes the link
    // font.
    if (!m_bHasLinkFont) {
        m_linkFont = font();
        m_linkFont.setPixelSize(kLinkFontCellHeight);
        // Pixel size sets the em; shrink it so the whole character cell is the height asked for.
        const int cell = QFontMetrics(m_linkFont).height();
        // With a cell of 17 at 14 pixels, 14 * 14 / 17 gives 11 pixels; qMax keeps the size valid,
        // as Qt rejects zero.
        if (cell > kLinkFontCellHeight)
            m_linkFont.setPixelSize(qMax(1, kLinkFontCellHeight * kLinkFontCellHeight / cell));
        m_linkFont.setWeight(QFont::ExtraBold);
        m_linkFont.setUnderline(true);
        m_bHasLinkFont = true;
    }
    return m_linkFont;
}

void CURLLinkButton::paintEvent(QPaintEvent*)
{
    // The caption alone, no face or frame; a keyboard user sees the focus mark around it.
    QPainter painter(this);
    if (isEnabled())
        painter.setFont(LinkFont());
    painter.setPen(CurrentTextColour());
    QRect caption;
    // drawText() stores the text's bounds in caption, so the focus mark hugs the words and not the
    // whole button.
    painter.drawText(rect().adjusted(1, 1, -1, -1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, text(), &caption);
    if (hasFocus() && m_bKeyboardFocus)
        DrawFocusMark(painter, caption.adjusted(-1, -1, 1, 1) & rect(), palette());
}

void CURLLinkButton::focusInEvent(QFocusEvent* event)
{
    m_bKeyboardFocus = ShowsFocusMark(event->reason());
    QPushButton::focusInEvent(event);
}

void CURLLinkButton::enterEvent(QEnterEvent* event)
{
    m_bHover = true;
    update();
    QPushButton::enterEvent(event);
}

void CURLLinkButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CURLLinkButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    update();
}

bool CURLLinkButton::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    // Other input between press and release cancels the pending Enter: press Enter, click the
    // mouse, release Enter, and nothing opens.
    if (IsInputEvent(event->type()))
        m_bKeyDown = false;
    return QPushButton::event(event);
}

bool CURLLinkButton::HandleKey(QKeyEvent* event)
{
    if (!IsLinkKey(event->key()))
        return false;
    // Accepted, so that Qt does not pass the key on to the dialog, where Enter would press the
    // default button.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        m_bKeyDown = true;
        return true;
    }
    if (event->key() == Qt::Key_Space)
        return true;
    // Enter released: opens the link only when its press went to this link too.
    if (!m_bKeyDown)
        return false;
    m_bKeyDown = false;
    OpenLink();
    return true;
}

void CURLLinkButton::OpenLink()
{
    if (!isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShellOpen(text());
    QApplication::restoreOverrideCursor();
    m_bVisited = true;
    // Hover outranks visited in CurrentTextColour(); cleared here, the visited colour shows at
    // once, even with the mouse still over the link.
    m_bHover = false;
    update();
}
