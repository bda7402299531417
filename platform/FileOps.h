#pragma once

#include <QString>

// Gives the owner write permission on the file. False when the file cannot be changed.
bool MakeWritable(const QString& path);

// Deletes a file (not a folder): 0 when it went, -1 otherwise (missing file included).
int DeleteFileAt(const QString& path);

// Removes a folder only when it is empty. False when the folder stays.
bool RemoveEmptyFolder(const QString& path);

// True when a file or folder of that name exists.
bool PathExists(const QString& path);
