#include "platform/UserLock.h"

#include <QStandardPaths>

namespace {

// No runtime folder to be had: no file name, which no lock can be taken on.
QString LockFilePath(const QString& name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + '/' + name + ".lock";
}

} // namespace

UserLock::UserLock(const QString& name) : m_file(LockFilePath(name))
{
    // Stale only when its process is gone: a program holds the lock for hours, and an age limit
    // would hand a live program's lock to the next start.
    m_file.setStaleLockTime(0);
}

bool UserLock::TryTake()
{
    return m_file.tryLock(0) || m_file.error() != QLockFile::LockFailedError;
}
