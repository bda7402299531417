// The file list of the main window: Browse and other ways of adding files, Clear selected,
// Clear All and the numbering.

#include "dialogs/CTarnwickDlg.h"

#include "app/AppState.h"
#include "dialogs/FileListTable.h"
#include "platform/FileOps.h"
#include "platform/LastFolders.h"
#include "platform/Pickers.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidget>

namespace {

enum ListColumn { kNumberColumn = 0, kNameColumn = 1 };

// "Adobe Pdf Document|*.pdf|*.PDF|" in Qt's form: both spellings of the extension.
const QString kPdfFilter = QStringLiteral("Adobe Pdf Document (*.pdf *.PDF)");

QTableWidgetItem* ReadOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The files among dropped items; a folder, which Browse cannot pick, and anything not on this
// machine's file system are passed over.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            files += url.toLocalFile();
    }
    return files;
}

} // namespace

void CTarnwickDlg::OnBrowse()
{
    const QStringList picked =
        Pickers().PickOpenFiles(this, QStringLiteral(" Open Pdf files"), kPdfFilter, LastFolderOf(LastFolder::Browse));
    if (!picked.isEmpty())
        KeepLastFolder(LastFolder::Browse, QFileInfo(picked.last()).absolutePath());
    AddFiles(picked);
}

void CTarnwickDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CTarnwickDlg::dropEvent(QDropEvent* event)
{
    AddFiles(DroppedFiles(event->mimeData()));
    event->acceptProposedAction();
}

QStringList CTarnwickDlg::AddFiles(const QStringList& paths)
{
    QStringList listed;
    for (const QString& path : paths) {
        g_strLastPicked = path;
        if (!PathExists(path) || IsListed(path))
            continue; // skipped without a message
        AppendRow(path);
        listed += path;
        ShowListState();
    }
    return listed;
}

void CTarnwickDlg::OnClearSelected()
{
    if (g_bClearSelActive == 0)
        return;
    if (m_nSelectionMark < 0) {
        Inform(QStringLiteral("Please select any file to remove."));
        return;
    }
    if (!Ask(QStringLiteral("Do you want to clear the selected file?"), this))
        return;
    m_list->removeRow(m_nSelectionMark);
    Renumber();
    ShowListState();
}

void CTarnwickDlg::OnClearAll()
{
    if (g_bClearAllActive == 0 || m_list->rowCount() == 0)
        return;
    if (!Ask(QStringLiteral("Do you want to clear all files ?"), this))
        return;
    m_list->setRowCount(0);
    m_list->horizontalScrollBar()->setValue(0);
    m_nSelectionMark = -1;
    ShowListState();
}

QStringList CTarnwickDlg::ListedFiles() const
{
    QStringList paths;
    for (int row = 0; row < m_list->rowCount(); ++row)
        paths += m_list->item(row, kNameColumn)->text();
    return paths;
}

bool CTarnwickDlg::IsListed(const QString& path) const
{
    return ListedFiles().contains(path, Qt::CaseInsensitive);
}

void CTarnwickDlg::AppendRow(const QString& path)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->setItem(row, kNumberColumn, ReadOnlyItem(QString::number(row + 1)));
    m_list->setItem(row, kNameColumn, ReadOnlyItem(path));
}

// The clearing buttons act, and show that they do, while the list holds files.
void CTarnwickDlg::ShowListState()
{
    const int active = m_list->rowCount() > 0 ? 1 : 0;
    g_bClearSelActive = active;
    g_bClearAllActive = active;
    ShowClearButtonsState();
}

// Fills the list again from its paths, numbered from 1; afterwards no row is marked.
void CTarnwickDlg::Renumber()
{
    const QStringList paths = ListedFiles();
    m_list->setRowCount(0);
    for (const QString& path : paths)
        AppendRow(path);
    m_list->clearSelection();
    m_nSelectionMark = -1;
    // Filled anew, the list starts again from the paths' beginnings.
    m_list->horizontalScrollBar()->setValue(0);
}

// Files deleted or moved since they were listed leave the list before a repair, and the user is
// told which: the repair goes ahead with the files that are still there.
void CTarnwickDlg::LeaveOutVanishedFiles()
{
    QStringList vanished;
    for (int row = m_list->rowCount() - 1; row >= 0; --row) {
        const QString path = m_list->item(row, kNameColumn)->text();
        if (!PathExists(path)) {
            vanished.prepend(path);
            m_list->removeRow(row);
        }
    }
    if (vanished.isEmpty())
        return;
    Renumber();
    ShowListState();
    Inform((vanished.size() == 1 ? QStringLiteral("This file no longer exists and is left out:\n")
                                 : QStringLiteral("These files no longer exist and are left out:\n"))
           + vanished.join('\n'));
}
