#pragma once

#include <QFileDialog>
#include <QStringList>

class QLineEdit;

// The Open dialog for several files. Qt's own dialog answers with its selected rows in the order
// the rows came to be selected, and while names are typed it selects each as the folder's listing
// arrives, so the same typed names came back in another order on a busy machine. This dialog
// answers with the files in the order the user typed or picked them, as its name field shows them.
class OpenFilesDialog final : public QFileDialog {
public:
    OpenFilesDialog(QWidget* owner, const QString& title, const QString& startFolder, const QString& filter);

    // The files the user chose; valid after exec() returned Accepted.
    QStringList ChosenFiles() const;

private:
    QLineEdit* m_pNameEdit = nullptr;
};

// The selected paths in the order of the names in the name field's text, read as the dialog
// reads it (several names each in double quotes, or one name as it is), each name below
// currentFolder unless absolute. Paths that no name stands for keep their order, after the others.
QStringList OrderAsTyped(const QStringList& selected, const QString& typed, const QString& currentFolder);
