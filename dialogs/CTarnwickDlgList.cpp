// The file list of the main window: Browse and other ways of adding files, Clear selected,
// Clear All and the numbering.

#include "dialogs/CTarnwickDlg.h"

#include "app/AppState.h"
#include "dialogs/FileListTable.h"
#include "platform/FileOps.h"
#include "platform/LastFolders.h"
#include "platform/Pickers.h"
#include "skin/BitmapButton.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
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

// The PDF files among dropped items, as Browse's filter picks them; a folder, any other file and
// anything not on this machine's file system are passed over.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    for (const QUrl& url : data->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (url.isLocalFile() && !file.isDir() && file.suffix().compare("pdf", Qt::CaseInsensitive) == 0)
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
    const QString path = m_list->item(m_nSelectionMark, kNameColumn)->text();
    if (!Ask(QStringLiteral("Do you want to clear the selected file?\n\n") + path, this))
        return;
    m_list->removeRow(m_nSelectionMark);
    Renumber();
    ShowListState();
}

void CTarnwickDlg::OnClearAll()
{
    if (g_bClearSelActive == 0 || m_list->rowCount() == 0)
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

// The clearing buttons act, and show that they do, while the list holds files; Repair is
// enabled only then.
void CTarnwickDlg::ShowListState()
{
    const int active = m_list->rowCount() > 0 ? 1 : 0;
    g_bClearSelActive = active;
    ShowClearButtonsState();
    m_btnRepair->setEnabled(active != 0);
}

// On a row: that row selected, and a menu of what can be done with its file.
void CTarnwickDlg::OnRowMenu(const QPoint& at)
{
    const int row = m_list->rowAt(at.y());
    if (row < 0)
        return;
    m_list->selectRow(row);
    const QString path = m_list->item(row, kNameColumn)->text();
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("&Repair and show this file")), &QAction::triggered, this,
            [this, path] { RepairFrom(path); });
    connect(menu.addAction(QStringLiteral("Clear &selected")), &QAction::triggered, this,
            &CTarnwickDlg::OnClearSelected);
    menu.exec(m_list->viewport()->mapToGlobal(at));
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
