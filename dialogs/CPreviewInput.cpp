// The Preview's keyboard and mouse filter: every input event for the Preview window or a widget
// inside it (the viewers included) passes here before it reaches its target.

#include "dialogs/CPreview.h"

#include "app/AppState.h"
#include "dialogs/CAboutDlg.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

class PreviewInputFilter : public QObject {
public:
    explicit PreviewInputFilter(CPreview* preview) : QObject(preview), m_preview(preview)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsInsidePreview(QObject* watched) const;
    void TrackHeldKeys(QEvent* event);
    bool IsPropagation(QObject* watched, QEvent* event);
    bool OnKeyDown(QKeyEvent* key);

    CPreview* m_preview;
    // The key event seen last and where: Qt hands an ignored key on to the parent widgets, and
    // each hand-on passes this filter again.
    const QEvent* m_pLastKey = nullptr;
    QObject* m_pLastKeyTarget = nullptr;
    // Whether A and C are down now, as the key events of any window told us.
    bool m_bKeyAHeld = false;
    bool m_bKeyCHeld = false;
};

void CPreview::InstallInputFilter()
{
    m_inputFilter = new PreviewInputFilter(this);
}

bool PreviewInputFilter::IsInsidePreview(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf stays within one window: boxes and dialogs owned by the Preview are not inside.
    return widget && (widget == m_preview || m_preview->isAncestorOf(widget));
}

void PreviewInputFilter::TrackHeldKeys(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return;
    const bool down = event->type() == QEvent::KeyPress;
    if (key->key() == Qt::Key_A)
        m_bKeyAHeld = down;
    else if (key->key() == Qt::Key_C)
        m_bKeyCHeld = down;
}

bool PreviewInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    TrackHeldKeys(event);
    if (!IsInsidePreview(watched))
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        // The context menu a right press brings is swallowed with the press.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    case QEvent::KeyPress:
        return !IsPropagation(watched, event) && OnKeyDown(static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool PreviewInputFilter::IsPropagation(QObject* watched, QEvent* event)
{
    const bool handOn =
        event == m_pLastKey && m_pLastKeyTarget && watched == static_cast<QWidget*>(m_pLastKeyTarget)->parentWidget();
    m_pLastKey = event;
    m_pLastKeyTarget = watched;
    return handOn;
}

// True when the key is swallowed.
bool PreviewInputFilter::OnKeyDown(QKeyEvent* key)
{
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    if (ctrl && (m_bKeyAHeld || m_bKeyCHeld))
        return false; // straight on to its target

    if (key->key() == Qt::Key_Escape) {
        const MsgResult answer = MessageBoxes().Show(m_preview, QStringLiteral("Do you want to exit ? "),
                                                     g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo);
        if (answer == MsgResult::Yes)
            KillOwnProcess();
        return true;
    }
    if (key->key() == Qt::Key_F1)
        ShowHelpFile(); // an open help window comes to the front
    return false;
}
