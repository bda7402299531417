#include "platform/PasswordQuestion.h"

#include "platform/WindowFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

std::optional<QString> AskForPassword(QWidget* owner, const QString& text, const QString& caption)
{
    if (QThread::currentThread() != qApp->thread()) {
        std::optional<QString> typed;
        QMetaObject::invokeMethod(
            qApp, [&] { typed = AskForPassword(owner, text, caption); }, Qt::BlockingQueuedConnection);
        return typed;
    }
    QDialog box(owner, FixedWindowFrame(Qt::Dialog, false));
    box.setWindowTitle(caption);
    box.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text, &box);
    label->setWordWrap(true);
    auto* field = new QLineEdit(&box);
    field->setEchoMode(QLineEdit::Password);
    label->setBuddy(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    // Laid out before it shows, so that its window is made at its own size (a window manager
    // answering late cannot leave it at a default one), and wide enough for a line of text.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 48);
    box.setFixedSize(box.sizeHint());
    field->setFocus();
    const bool accepted = box.exec() == QDialog::Accepted;
    QString typed = field->text();
    // The field's own copy goes with the box; the one handed back is the caller's to wipe.
    field->clear();
    if (!accepted) {
        typed.fill(QChar(0));
        return std::nullopt;
    }
    return typed;
}
