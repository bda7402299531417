#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

ShellOpenFunction& Replacement()
{
    static ShellOpenFunction open;
    return open;
}

bool IsAddress(const QString& file)
{
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    return scheme.match(file).hasMatch() || file.startsWith("www.", Qt::CaseInsensitive);
}

QUrl AddressUrl(const QString& file)
{
    // A shell takes "www.example.com" for a web address.
    return QUrl(file.startsWith("www.", Qt::CaseInsensitive) ? "http://" + file : file);
}

// A name with a folder part is taken as it is; a bare name is looked for in the current
// folder, then in each folder of PATH. Empty when nothing of that name exists.
QString Locate(const QString& file)
{
    if (file.contains('/'))
        return QFileInfo::exists(file) ? file : QString();
    QStringList folders{QDir::currentPath()};
    folders += qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(file);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

bool RealShellOpen(const QString& file, const QString& parameters)
{
    if (IsAddress(file))
        return QDesktopServices::openUrl(AddressUrl(file));
    const QString path = Locate(file);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable()) {
        // Split at every space, empty pieces kept, so joining the arguments with single spaces
        // gives the parameter text back exactly.
        const QStringList arguments = parameters.isEmpty() ? QStringList() : parameters.split(' ');
        return QProcess::startDetached(info.absoluteFilePath(), arguments);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace

bool ShellOpen(const QString& file, const QString& parameters)
{
    return Replacement() ? Replacement()(file, parameters) : RealShellOpen(file, parameters);
}

void SetShellOpenFunction(ShellOpenFunction open)
{
    Replacement() = std::move(open);
}
