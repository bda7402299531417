#pragma once

#include <QString>
#include <functional>

// Opens a web or mail address ("http://...", "mailto:...", "www...."), a document or a program,
// the way a desktop shell does. A bare name (no "/") is looked for in the current folder, then in
// each folder of PATH. A program is started detached, with the parameter text split at every space;
// anything else goes to the desktop's opener. True when the start or the hand-over succeeded.
bool ShellOpen(const QString& file, const QString& parameters = {});

// Tests replace the shell with a recorder; an empty function restores the real one.
using ShellOpenFunction = std::function<bool(const QString& file, const QString& parameters)>;
void SetShellOpenFunction(ShellOpenFunction open);
