#include "platform/FileHandOver.h"

#include "platform/Process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kSuffix = QStringLiteral(".paths");

// A hand-over longer than this is no list of files a person chose; it is left unread.
constexpr qint64 kMaxHandOverBytes = 1 << 20;

// "" when there is no runtime folder to be had.
QString HandOverFolder(const QString& name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + '/' + name + ".handover";
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

bool HandOverFiles(const QString& name, const QStringList& paths)
{
    const QString folder = HandOverFolder(name);
    if (folder.isEmpty())
        return false;
    // Named by time and process, so that names sort in the order of the starts.
    QSaveFile file(folder + '/' + QString::number(QDateTime::currentMSecsSinceEpoch()) + '-'
                   + QString::number(QCoreApplication::applicationPid()) + kSuffix);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& path : paths)
        file.write(path.toUtf8() + '\0');
    // QSaveFile writes under a temporary name and renames on commit, so the receiver's "*.paths"
    // filter does not match a half-written file. An earlier failed write makes commit return
    // false.
    return file.commit();
}

HandOverReceiver::HandOverReceiver(const QString& name, std::function<void(const QStringList&)> arrived)
    : m_folder(HandOverFolder(name)), m_arrived(std::move(arrived))
{
    if (m_folder.isEmpty())
        return;
    TakeHandOvers(false);
    m_watcher.addPath(m_folder);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher, [this] { TakeHandOvers(true); });
    AddEndStep([folder = m_folder] { QDir(folder).removeRecursively(); });
}

HandOverReceiver::~HandOverReceiver()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

void HandOverReceiver::TakeHandOvers(bool deliver)
{
    const QStringList names = QDir(m_folder).entryList({'*' + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(m_folder + '/' + name);
        QStringList paths;
        if (deliver && file.open(QIODevice::ReadOnly) && file.size() <= kMaxHandOverBytes) {
            for (const QByteArray& path : file.readAll().split('\0')) {
                // The closing NUL leaves an empty last piece: "/a\0/b\0" splits into "/a", "/b"
                // and "".
                if (!path.isEmpty())
                    paths += QString::fromUtf8(path);
            }
        }
        // Removed before the callback, even if unread or too long, so that the next directory
        // change does not deliver it again.
        file.remove();
        if (!paths.isEmpty())
            m_arrived(paths);
    }
}
