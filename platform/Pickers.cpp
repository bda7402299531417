#include "platform/Pickers.h"

#include <QFileDialog>

namespace {

class QtPickers final : public PickerService {
public:
    QStringList PickOpenFiles(QWidget* owner, const QString& title, const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(owner, title, QString(), filter);
    }

    QString PickFolder(QWidget* owner, const QString& title) override
    {
        return QFileDialog::getExistingDirectory(owner, title);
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
