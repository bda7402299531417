#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file and folder pickers. Both give an empty result when the user cancels.
class PickerService {
public:
    virtual ~PickerService() = default;
    // filter uses Qt's form, e.g. "Adobe Pdf Document (*.pdf *.PDF)"; picked files must exist.
    virtual QStringList PickOpenFiles(QWidget* owner, const QString& title, const QString& filter) = 0;
    virtual QString PickFolder(QWidget* owner, const QString& title) = 0;
};

// The installed service: Qt's dialogs unless a test installed another one.
PickerService& Pickers();

// Installs a service (not owned); nullptr restores Qt's dialogs.
void SetPickerService(PickerService* service);
