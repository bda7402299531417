/*
 * Stands in for the real message boxes: Show records the request, then gives the oldest queued
 * answer or, with none left, the one from EscapeAnswer.
 */
#include "platform/ScriptedMessageBoxes.h"

namespace {
MsgResult EscapeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::No;
    default:
        return MsgResult::Cancel;
    }
}
} // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    SetMessageBoxService(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // Brings back Qt's boxes, not a service that was installed before this one.
    SetMessageBoxService(nullptr);
}

void ScriptedMessageBoxes::QueueAnswer(MsgResult answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.enqueue(answer);
}

QList<ScriptedMessageBoxes::Box> ScriptedMessageBoxes::Boxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

MsgResult ScriptedMessageBoxes::Show(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                                     MsgButtons buttons)
{
    // One lock covers recording and answering, so with calls from several threads the order of
    // boxes still matches the order of answers.
    std::lock_guard lock(m_mutex);
    m_boxes.append({owner, text, caption, icon, buttons});
    return m_answers.isEmpty() ? EscapeAnswer(buttons) : m_answers.dequeue();
}
