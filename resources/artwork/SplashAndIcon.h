#pragma once

#include <QString>

// Writes the start-up splash picture "Flash.bmp" and its companion into the folder.
bool WriteSplashPicture(const QString& folder);

// Writes the program icon "Dovrel_Pdf.png" (256 x 256) into the application folder: the
// program's windows show it.
bool WriteProgramIcon(const QString& appFolder);

// Writes the program icon as "dovrel-pdf.png" at the usual icon sizes, each into
// <folder>/<n>x<n>/apps/ as the desktop's icon theme folders expect, and at twice the pixels
// into <folder>/<n>x<n>@2/apps/ for screens of twice the density.
bool WriteIconTheme(const QString& folder);
