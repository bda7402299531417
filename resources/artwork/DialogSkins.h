#pragma once

#include <QString>

struct DialogBaseUnits;

// Writes the skins of the six dialogs and their companions into the folder, laid out for the
// dialog font's base units; false when a file cannot be written.
bool WriteDialogSkins(const QString& folder, const DialogBaseUnits& units);
