#pragma once

#include <QString>

// Sweepel deletes nothing but a workspace copy: a regular file of this user directly inside a
// folder of this user that lies directly inside the temporary folder. A wrong command line (a
// path with a space arrives split, a relative or crafted path) must never cost a user's file.

// True when the two paths have that shape as text: absolute, clean (no "." or "..", no doubled
// or trailing "/"), the folder's parent is tempFolder (which ends with "/"), the file's parent is
// the folder.
bool IsWorkspaceCopyPath(const QString& file, const QString& folder, const QString& tempFolder);

// Deletes the file and then, when it went, the folder if it is empty. Works through the opened
// folders and never follows a symbolic link, so nothing outside the temporary folder is reached;
// a file or folder of another user, or a file that is not a regular one, stays. True when the
// file was deleted.
bool DeleteWorkspaceCopy(const QString& file, const QString& folder, const QString& tempFolder);
