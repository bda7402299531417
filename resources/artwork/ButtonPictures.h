#pragma once

#include <QString>

// Writes every button picture into the folder; false when a file cannot be written.
bool WriteButtonPictures(const QString& folder);
