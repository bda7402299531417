#include "platform/FolderPicker.h"

#include <QDir>
#include <QLineEdit>

FolderPickerDialog::FolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder)
    : QFileDialog(owner, title, startFolder)
{
    // Only our own dialog lets us read what was typed; a desktop's native one may not say.
    setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    // The name field of Qt's dialog (its object name has been the same since Qt 4).
    m_pNameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void FolderPickerDialog::accept()
{
    const QString current = directory().absolutePath();
    if (m_pNameEdit) {
        m_strChosen = ResolveTypedFolder(m_pNameEdit->text(), current);
    } else {
        const QStringList selected = selectedFiles();
        m_strChosen = selected.size() == 1 ? selected.first() : current;
    }
    // Qt's own acceptance would refuse a missing folder with a box of its own and stay open.
    QDialog::accept();
}

QString ResolveTypedFolder(const QString& typed, const QString& currentFolder)
{
    if (typed.isEmpty())
        return currentFolder;
    QString path = typed;
    if (path == u'~' || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (!path.startsWith(u'/'))
        path = currentFolder + u'/' + path;
    return QDir::cleanPath(path);
}
