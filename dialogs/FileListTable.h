#pragma once

// The main window's file list. Its path column is wider than the list, and Qt's item views
// scroll sideways by themselves: to a clicked cell, and step by step while the button is held
// near an edge. That left only the ends of the paths in sight. A list of the platform's kind
// scrolls up and down to bring a row into sight, never sideways unless the user does. Tab leaves
// it for the window's next control, as in any dialog, instead of stepping through its cells, and
// the row with the focus wears the dotted focus mark across the list. Grown, it widens its last
// column to its edge. Delete is left to the
// window, which clears the selected file as its Clear selected button does.

#include <QTableWidget>

class FileListTable : public QTableWidget {
public:
    FileListTable(int rows, int columns, QWidget* parent);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The last column is this wide, or as wide as the rest of a list grown wider than that.
    void SetLastColumnWidth(int width);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitLastColumn();

    int m_nLastColumnWidth = 0;
};
