#pragma once

#include <QString>

// Appends one piece of text to "Activity Log.txt" in the folder of "LogPath" (when set and existing)
// or else of "FilePath". The piece is written as UTF-8, cut to at most 200 bytes without splitting a
// character, and stops at the first zero character. A log over 5 MiB (5,242,880 bytes) is started
// afresh before the write; a read-only log is made writable. The file is opened, locked against
// other writers, appended to and closed on every call.
// Returns 1 when the bytes were written, 0 when the file cannot be opened or locked or the write fails.
int WriteActivityLog(const QString& text);

// Where the log is written: "Activity Log.txt" in the folder of "LogPath" (when set and existing),
// else of "FilePath" when that is writable, else in the user's own state folder.
QString ActivityLogPath();
