#pragma once

// The main window's file list. Its path column is wider than the list, so Qt's item views would
// scroll sideways to every clicked cell, leaving only the ends of the paths in sight; a list of
// the platform's kind scrolls up and down to a row, never sideways, unless the user does.

#include <QTableWidget>

class FileListTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
};
