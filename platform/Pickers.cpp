#include "platform/Pickers.h"

#include "platform/FolderPicker.h"
#include "platform/OpenFilesPicker.h"

namespace {

class QtPickers final : public PickerService {
public:
    QStringList PickOpenFiles(QWidget* owner, const QString& title, const QString& filter,
                              const QString& startFolder) override
    {
        OpenFilesDialog dialog(owner, title, startFolder, filter);
        return dialog.exec() == QDialog::Accepted ? dialog.ChosenFiles() : QStringList();
    }

    QString PickFolder(QWidget* owner, const QString& title, const QString& startFolder) override
    {
        FolderPickerDialog dialog(owner, title, startFolder);
        // ChosenFolder is valid only after Accepted, so a cancel gives an empty string instead.
        return dialog.exec() == QDialog::Accepted ? dialog.ChosenFolder() : QString();
    }
};

PickerService*& Installed()
{
    static PickerService* service = nullptr;
    return service;
}

} // namespace

PickerService& Pickers()
{
    static QtPickers qtPickers;
    return Installed() ? *Installed() : qtPickers;
}

void SetPickerService(PickerService* service)
{
    Installed() = service;
}
