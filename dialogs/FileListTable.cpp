#include "dialogs/FileListTable.h"

#include <QScrollBar>

FileListTable::FileListTable(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // No scrolling of the view's own while the button is held near an edge; the current row
    // is brought into sight below instead.
    setAutoScroll(false);
    setTabKeyNavigation(false);
}

void FileListTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    if (current.isValid())
        scrollTo(current);
}

void FileListTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}
