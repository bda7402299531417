#pragma once

#include "platform/Pickers.h"

#include <QList>
#include <QQueue>

// A picker service for tests: records every request and answers from two queues. An empty queue
// answers like a cancelled dialog.
class ScriptedPickers final : public PickerService {
public:
    struct Request {
        QWidget* owner = nullptr;
        QString title;
        QString filter; // empty for folder requests
        QString startFolder;
    };

    // Installs itself as the service for its lifetime.
    ScriptedPickers();
    ~ScriptedPickers() override;

    void QueueFiles(const QStringList& files);
    void QueueFolder(const QString& folder);
    const QList<Request>& FileRequests() const { return m_fileRequests; }
    const QList<Request>& FolderRequests() const { return m_folderRequests; }

    QStringList PickOpenFiles(QWidget* owner, const QString& title, const QString& filter,
                              const QString& startFolder) override;
    QString PickFolder(QWidget* owner, const QString& title, const QString& startFolder) override;

private:
    QQueue<QStringList> m_files;
    QQueue<QString> m_folders;
    QList<Request> m_fileRequests;
    QList<Request> m_folderRequests;
};
