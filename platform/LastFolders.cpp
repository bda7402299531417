/*
 * Keeps one folder per LastFolder value in an INI file, through a QSettings that lives for a
 * single statement.
 */
#include "platform/LastFolders.h"

#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QString ValueName(LastFolder which)
{
    return which == LastFolder::Browse ? QStringLiteral("LastFolders/Browse")
                                       : QStringLiteral("LastFolders/Destination");
}

QString StorePath()
{
    return UserConfigFolder() + "/DovrelPDF-folders.conf";
}

} // namespace

QString LastFolderOf(LastFolder which)
{
    const QString folder = QSettings(StorePath(), QSettings::IniFormat).value(ValueName(which)).toString();
    // Checked at each read, as the folder may have gone since it was kept.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void KeepLastFolder(LastFolder which, const QString& folder)
{
    // The temporary QSettings writes the value out when it is destroyed here.
    QSettings(StorePath(), QSettings::IniFormat).setValue(ValueName(which), folder);
}
