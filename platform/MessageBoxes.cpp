#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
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
        QMessageBox box(QtIcon(icon), caption, text, QtButtons(buttons), owner);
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
