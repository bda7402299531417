#pragma once

#include <QString>

class QWidget;

enum class MsgIcon { None, Information, Exclamation, Question, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

// Shows one message box and returns the button that closed it.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // The box is application-modal; owner may be null. Closing the box without a button gives
    // the answer of its escape button (Cancel, or No for a Yes/No box, or Ok for an Ok box).
    virtual MsgResult Show(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

// The installed service: Qt's message boxes unless a test installed another one.
MessageBoxService& MessageBoxes();

// Installs a service (not owned); nullptr restores Qt's message boxes.
void SetMessageBoxService(MessageBoxService* service);
