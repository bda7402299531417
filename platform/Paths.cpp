/*
 * Small helpers for paths and the local time.
 */
#include "platform/Paths.h"

#include <QDir>

QString ShortPath(const QString& path)
{
    return path;
}

QString TempFolder()
{
    // Qt gives "/tmp" without a closing slash, but a root folder as "/", hence the test.
    QString folder = QDir::tempPath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
