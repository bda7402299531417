#pragma once

#include <QString>

// The folders the user last worked in, kept across runs in "DovrelPDF-folders.conf" of the user's
// own settings folder. They stay out of the program's settings file: the first settings file found
// is the whole key, so a user file holding only these would hide the installed one.
enum class LastFolder { Browse, Destination };

// The kept folder; "" when none is kept or it is no folder any more.
QString LastFolderOf(LastFolder which);

void KeepLastFolder(LastFolder which, const QString& folder);
