#pragma once

#include <QString>
#include <ctime>

// Paths have one form only: the path comes back unchanged.
QString ShortPath(const QString& path);

// The user's temporary folder (honours TMPDIR), always ending with "/".
QString TempFolder();

// The current local time, broken down.
std::tm LocalTimeNow();
