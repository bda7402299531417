#pragma once

#include <QFileDialog>

class QLineEdit;

// The folder picker. Qt's own folder dialog answers with the first of its selected rows, and
// while a full path is typed into it, it selects each folder the text passes through without
// letting go of the earlier ones: ".../dest" typed and confirmed came back as "...", the parent.
// This dialog answers with what the user typed, whatever the rows, and lets a typed folder that
// does not exist through, so that the caller says so in its own words.
class FolderPickerDialog final : public QFileDialog {
public:
    FolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder);

    // The folder the user chose; valid after exec() returned Accepted.
    QString ChosenFolder() const { return m_strChosen; }

    void accept() override;

private:
    QLineEdit* m_pNameEdit = nullptr;
    QString m_strChosen;
};

// The folder named by the text typed into the picker while it showed currentFolder: an absolute
// text as it is, "~" and "~/..." below the home folder, anything else below currentFolder;
// "." and ".." resolved. Empty text: currentFolder itself.
QString ResolveTypedFolder(const QString& typed, const QString& currentFolder);
