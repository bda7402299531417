/*
 * Writes and removes the D-Bus service file that tells the session bus how to start this program
 * by name, and takes that name on the bus. Registration and removal build the same path, so one
 * undoes the other.
 */
#include "app/AutomationServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kServiceName = QStringLiteral("Tarnwick.Application");

// The bus reads Exec like a shell line: single quotes keep the path whole, spaces included.
QString ShellQuoted(const QString& text)
{
    QString quoted = text;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

} // namespace

QString AutomationServiceFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/dbus-1/services/" + kServiceName
           + ".service";
}

bool RegisterAutomationServer()
{
    const QString path = AutomationServiceFilePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = "[D-BUS Service]\nName=" + kServiceName
                         + "\nExec=" + ShellQuoted(QCoreApplication::applicationFilePath()) + " -Embedding\n";
    file.write(text.toUtf8());
    // Commit also fails after a failed write, and then leaves an earlier registration as it was.
    return file.commit();
}

void UnregisterAutomationServer()
{
    QFile::remove(AutomationServiceFilePath());
}

void ClaimAutomationName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.registerService(kServiceName);
}
