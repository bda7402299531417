#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QQueue>
#include <mutex>

// A message-box service for tests: records every box and answers from a queue. With the queue
// empty a box gets its escape answer (Ok, Cancel, or No for a Yes/No box). Safe to call from any thread.
class ScriptedMessageBoxes final : public MessageBoxService {
public:
    struct Box {
        QWidget* owner = nullptr;
        QString text;
        QString caption;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
    };

    // Installs itself as the service for its lifetime.
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void QueueAnswer(MsgResult answer);
    QList<Box> Boxes() const;

    MsgResult Show(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                   MsgButtons buttons) override;

private:
    mutable std::mutex m_mutex;
    QQueue<MsgResult> m_answers;
    QList<Box> m_boxes;
};
