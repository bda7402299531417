#include "platform/MessageBoxes.h"

#include "platform/WindowFrame.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QStyle>
#include <QThread>

namespace {

QMessageBox::Icon QtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

MsgResult FromQt(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return MsgResult::Cancel;
    }
}

// Qt lays its box out as the box shows and again on each layout request, at a fixed size from
// then on. The box's window, though, is made at the size the box has when it first shows: for a
// box with an owner, a child widget's default of 100 x 30 pixels. A window manager that answers
// that first size after Qt's own (on a busy machine) gives the box those 30 pixels back; a size
// read from the window then stays, and the box is a strip of caption with nothing in it. So the
// box is laid out before it shows, its window is made at its size, its height always comes from
// its layout, and a window manager's smaller size is asked back.
// Also: Qt leaves the caption the room the caption takes in the dialog font and a little more;
// window managers set it in a bold font beside the window's icon and its boxes, and cut it. The
// box is at least as wide as that needs.
class LaidOutBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Before the box first shows: its window is then made at this size, not at a default one.
    void LayOut()
    {
        ensurePolished();
        Fit(sizeHint().width());
    }

protected:
    // Ctrl+C copies what the box says, for a report or a search, whichever button has the focus.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event == QKeySequence::Copy) {
            QGuiApplication::clipboard()->setText(text());
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
            // Qt has sized the box again, to the narrower width; its fixed width is Qt's choice,
            // which no window manager changes.
            if (isVisible())
                Fit(minimumWidth());
            break;
        case QEvent::Resize:
            if (isVisible() && (width() < minimumWidth() || height() < minimumHeight()))
                resize(minimumSize());
            break;
        default:
            break;
        }
        return handled;
    }

private:
    // At least this width and the caption's, as high as the layout needs at that width.
    void Fit(int width)
    {
        QFont captionFont = font();
        captionFont.setBold(true);
        // The window's icon, the boxes (some window managers draw a minimise and a maximise box
        // on any window) and the margins between them take about six caption bars' heights.
        width = std::max(width, QFontMetrics(captionFont).horizontalAdvance(windowTitle())
                                    + 6 * style()->pixelMetric(QStyle::PM_TitleBarHeight));
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalMinimumSize().height();
        if (minimumSize() != QSize(width, height) || maximumSize() != QSize(width, height))
            setFixedSize(width, height);
    }
};

class QtMessageBoxes final : public MessageBoxService {
public:
    MsgResult Show(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                   MsgButtons buttons) override
    {
        // A worker thread cannot own widgets: its box is shown by the user-interface thread,
        // and the worker waits for the answer.
        if (QThread::currentThread() != qApp->thread()) {
            MsgResult result = MsgResult::Cancel;
            QMetaObject::invokeMethod(
                qApp, [&] { return Show(owner, text, caption, icon, buttons); }, Qt::BlockingQueuedConnection, &result);
            return result;
        }
        LaidOutBox box(QtIcon(icon), caption, text, QtButtons(buttons), owner);
        // A box cannot grow: no maximise box on its frame.
        box.setWindowFlags(FixedWindowFrame(Qt::Dialog, false));
        box.setWindowModality(Qt::ApplicationModal);
        box.LayOut();
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        return clicked ? FromQt(box.standardButton(clicked)) : FromQt(QMessageBox::Cancel);
    }
};

MessageBoxService*& Installed()
{
    static MessageBoxService* service = nullptr;
    return service;
}

} // namespace

MessageBoxService& MessageBoxes()
{
    static QtMessageBoxes qtBoxes;
    return Installed() ? *Installed() : qtBoxes;
}

void SetMessageBoxService(MessageBoxService* service)
{
    Installed() = service;
}
