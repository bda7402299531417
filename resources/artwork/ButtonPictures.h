#pragma once

#include <QString>

// Writes every button picture and its companion into the folder; false when a file cannot be
// written.
bool WriteButtonPictures(const QString& folder);
