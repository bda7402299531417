#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// A stored value is at most this long; a longer one reads as empty, never cut.
constexpr int kMaxValueLength = 259;

QStringList ConfigFolders()
{
    QStringList folders{UserConfigFolder()};

    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = "/etc/xdg";
    folders += dirs.split(':', Qt::SkipEmptyParts);

    // An installation outside /usr keeps its settings under its own prefix.
    const QString installed = QStringLiteral(DOVREL_INSTALL_XDG_DIR);
    if (!folders.contains(installed))
        folders += installed;
    return folders;
}

// Reads "name=value" lines of one [group]; names compare without regard to case, so the
// installer's and a hand-edited file's spellings are both found.
QString ReadIniValue(QFile& file, const QString& group, const QString& valueName)
{
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            inGroup =
                line.endsWith(']') && line.mid(1, line.size() - 2).trimmed().compare(group, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inGroup || line.startsWith(';') || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed().compare(valueName, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

QString UserConfigFolder()
{
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return home.isEmpty() ? QDir::homePath() + "/.config" : home;
}

QString GetRegString(const QString& keyName, const QString& valueName)
{
    for (const QString& folder : ConfigFolders()) {
        QFile file(folder + '/' + keyName + ".conf");
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString value = ReadIniValue(file, keyName, valueName);
        return value.size() > kMaxValueLength ? QString() : value;
    }
    return {};
}
