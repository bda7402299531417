#pragma once

#include <QLockFile>
#include <QString>

// A lock that one user's processes share through a file in the user's runtime folder
// ($XDG_RUNTIME_DIR): one live process holds it at a time, for as long as its UserLock lives. A
// lock left behind by a process that ended without releasing it (killed, or ended by _exit) is
// taken over.
class UserLock {
public:
    // The lock file "<runtime folder>/<name>.lock".
    explicit UserLock(const QString& name);

    // Takes the lock without waiting. False only when another live process holds it; a runtime
    // folder where no lock file can be made gives true, as the lock cannot guard anything there.
    bool TryTake();
    // Gives the lock up and removes its file, when this process holds it.
    void Release() { m_file.unlock(); }

private:
    QLockFile m_file;
};
