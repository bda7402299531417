#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <functional>

// Files a refused second start hands to the running copy of the program, through the folder
// "<runtime folder>/<name>.handover". The runtime folder is the user's alone (mode 0700), and so
// is everything in it. Each hand-over is one file of paths, each ended by a NUL, that appears
// whole. The paths are data only: the receiver lists them, nothing opens or runs them.

// Leaves the paths for the running copy; false when no hand-over could be written.
bool HandOverFiles(const QString& name, const QStringList& paths);

// The running copy's side. Removes the hand-overs of earlier runs, then gives the paths of each
// hand-over that appears to `arrived` and removes it. The folder goes when the receiver does, or
// when the process is ended at once.
class HandOverReceiver {
public:
    HandOverReceiver(const QString& name, std::function<void(const QStringList&)> arrived);
    ~HandOverReceiver();
    HandOverReceiver(const HandOverReceiver&) = delete;
    HandOverReceiver& operator=(const HandOverReceiver&) = delete;

private:
    // Takes every hand-over there is, oldest name first; with `deliver` false it only removes them.
    void TakeHandOvers(bool deliver);

    QString m_folder;
    QFileSystemWatcher m_watcher;
    std::function<void(const QStringList&)> m_arrived;
};
