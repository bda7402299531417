#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks for a password in an application-modal box: `text` above a field that shows no typed
// character, OK and Cancel. The password typed, or nothing when the box was cancelled or closed.
// Called from a worker thread, the box is shown by the user-interface thread while it waits.
std::optional<QString> AskForPassword(QWidget* owner, const QString& text, const QString& caption);
