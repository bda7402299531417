#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file and folder pickers. Both give an empty result when the user cancels.
class PickerService {
public:
    virtual ~PickerService() = default;
    // filter uses Qt's form, e.g. "Adobe Pdf Document (*.pdf *.PDF)"; picked files must exist.
    // Opens in startFolder; "" leaves the choice to the dialog.
    virtual QStringList PickOpenFiles(QWidget* owner, const QString& title, const QString& filter,
                                      const QString& startFolder) = 0;
    // Opens in startFolder. The answer is the folder the user typed or stands in, even one that
    // does not exist (the caller checks it), never a row the dialog happened to select.
    virtual QString PickFolder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
};

// The installed service: Qt's dialogs unless a test installed another one.
PickerService& Pickers();

// Installs a service (not owned); nullptr restores Qt's dialogs.
void SetPickerService(PickerService* service);
