#pragma once

#include <QString>

// The automation object "Tarnwick.Application" is a D-Bus name. It offers nothing that the
// program itself uses; registering it lets the session bus start the program by that name.

// Where the user's own registration lives (written only by the switch Regserver; the package
// installs one for everyone): "dbus-1/services/Tarnwick.Application.service" in the user's data
// folder ($XDG_DATA_HOME, default ~/.local/share).
QString AutomationServiceFilePath();

// Writes the registration, which starts this program with "-Embedding". False when it cannot be written.
bool RegisterAutomationServer();

// Removes the registration; a missing one is no error.
void UnregisterAutomationServer();

// Takes the name on the session bus. Without a session bus this does nothing.
void ClaimAutomationName();
