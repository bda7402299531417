#include "dialogs/FileListTable.h"

#include "skin/FocusMark.h"

#include <QKeyEvent>
#include <QPainter>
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
    // The view repaints only the two cells; the focus mark runs across whole rows.
    viewport()->update();
}

void FileListTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void FileListTable::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    const QRect row =
        visualRect(current.siblingAtColumn(0)).united(visualRect(current.siblingAtColumn(columnCount() - 1)));
    QPainter painter(viewport());
    DrawFocusMark(painter, row, palette());
}

void FileListTable::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void FileListTable::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void FileListTable::keyPressEvent(QKeyEvent* event)
{
    // The view would take Delete as the start of a search by typed text.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void FileListTable::SetLastColumnWidth(int width)
{
    m_nLastColumnWidth = width;
    FitLastColumn();
}

void FileListTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    FitLastColumn();
}

void FileListTable::FitLastColumn()
{
    const int last = columnCount() - 1;
    if (last < 0 || m_nLastColumnWidth <= 0)
        return;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += columnWidth(column);
    setColumnWidth(last, qMax(m_nLastColumnWidth, viewport()->width() - others));
}
