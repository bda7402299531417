#include "platform/MessageBoxes.h"

#include "platform/WindowFrame.h"

#include <QApplication>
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

// Qt's box sizes itself to its text, and leaves its caption the room the caption takes in the
// dialog font and a little more; window managers set the caption in a bold font beside the
// window's icon and its boxes, and cut it. This box is at least as wide as that needs.
class CaptionFittingBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        // Qt sizes the box again on these, to the narrower width.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            WidenForCaption();
        return handled;
    }

private:
    void WidenForCaption()
    {
        QFont captionFont = font();
        captionFont.setBold(true);
        // The window's icon, the boxes (some window managers draw a minimise and a maximise box
        // on any window) and the margins between them take about six caption bars' heights.
        const int needed = QFontMetrics(captionFont).horizontalAdvance(windowTitle())
                           + 6 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
        if (width() < needed)
            setFixedSize(needed, height());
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
        CaptionFittingBox box(QtIcon(icon), caption, text, QtButtons(buttons), owner);
        // A box cannot grow: no maximise box on its frame.
        box.setWindowFlags(FixedWindowFrame(Qt::Dialog, false));
        box.setWindowModality(Qt::ApplicationModal);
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
