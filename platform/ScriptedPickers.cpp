/*
 * Answers pick requests from two first-in, first-out queues, one for files and one for folders,
 * and records each request before answering. No lock guards them, so calls from several threads
 * need their own ordering.
 */
#include "platform/ScriptedPickers.h"

ScriptedPickers::ScriptedPickers()
{
    SetPickerService(this);
}

ScriptedPickers::~ScriptedPickers()
{
    // Brings back Qt's dialogs, not a service installed earlier.
    SetPickerService(nullptr);
}

void ScriptedPickers::QueueFiles(const QStringList& files)
{
    m_files.enqueue(files);
}

void ScriptedPickers::QueueFolder(const QString& folder)
{
    m_folders.enqueue(folder);
}

QStringList ScriptedPickers::PickOpenFiles(QWidget* owner, const QString& title, const QString& filter,
                                           const QString& startFolder)
{
    m_fileRequests.append({owner, title, filter, startFolder});
    return m_files.isEmpty() ? QStringList() : m_files.dequeue();
}

QString ScriptedPickers::PickFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    m_folderRequests.append({owner, title, {}, startFolder});
    return m_folders.isEmpty() ? QString() : m_folders.dequeue();
}
