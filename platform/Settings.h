#pragma once

#include <QString>

// Reads one text value of the program's settings, kept in "<keyName>.conf" (group [<keyName>]).
// The first settings file found is the whole key: $XDG_CONFIG_HOME (default ~/.config), then each
// folder of $XDG_CONFIG_DIRS (default /etc/xdg), then the configuration folder of this installation.
// Gives "" when no file is found, the file cannot be read, the value is missing, or the value is
// longer than 259 characters (the value never comes back cut).
QString GetRegString(const QString& keyName, const QString& valueName);

// The user's own settings folder: $XDG_CONFIG_HOME, default ~/.config.
QString UserConfigFolder();
