#include "platform/OpenFilesPicker.h"

#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace {

QStringList TypedNames(const QString& typed)
{
    if (!typed.contains(u'"'))
        return typed.trimmed().isEmpty() ? QStringList() : QStringList{typed};
    QStringList names;
    const QStringList parts = typed.split(u'"');
    // Between the quotes: every second part.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            names += parts[i];
    }
    return names;
}

} // namespace

OpenFilesDialog::OpenFilesDialog(QWidget* owner, const QString& title, const QString& startFolder,
                                 const QString& filter)
    : QFileDialog(owner, title, startFolder, filter)
{
    // Only our own dialog lets us read what was typed; a desktop's native one may not say.
    setOptions(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    // The name field of Qt's dialog (its object name has been the same since Qt 4).
    m_pNameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QStringList OpenFilesDialog::ChosenFiles() const
{
    const QStringList selected = selectedFiles();
    return m_pNameEdit ? OrderAsTyped(selected, m_pNameEdit->text(), directory().absolutePath()) : selected;
}

QStringList OrderAsTyped(const QStringList& selected, const QString& typed, const QString& currentFolder)
{
    QStringList typedPaths;
    for (const QString& name : TypedNames(typed))
        typedPaths += QDir::cleanPath(QDir(currentFolder).absoluteFilePath(name));
    auto rank = [&](const QString& path) {
        const qsizetype at = typedPaths.indexOf(QDir::cleanPath(path));
        return at < 0 ? typedPaths.size() : at;
    };
    QStringList ordered = selected;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return ordered;
}
