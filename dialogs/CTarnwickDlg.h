#pragma once

// The main window: collects the damaged PDF files in a numbered list and starts a repair, which
// runs the Analysis dialog on the first file and then hands over to the Preview.
//
// Files: CTarnwickDlg.cpp (set-up, painting, keys, Exit and Close), CTarnwickDlgList.cpp (the file
// list: Browse, Clear selected, Clear All), CTarnwickDlgRepair.cpp (Repair and the Preview).

#include "skin/CSkinnedDialog.h"

#include <QIcon>
#include <QStringList>

class BitmapButton;
class FileListTable;
class QMenuBar;

class CTarnwickDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    // Builds the window, loads its skin and shows the start-up splash (Flash.bmp) for its time.
    explicit CTarnwickDlg(QWidget* parent = nullptr);

    // The paths of the rows, in row order.
    QStringList ListedFiles() const;

public slots:
    void OnBrowse();
    // Lists the files as Browse does: those that do not exist, and those listed already, skipped.
    // Returns the files it listed.
    QStringList AddFiles(const QStringList& paths);
    void OnClearSelected();
    void OnClearAll();
    void OnRepair();
    void OnExit();
    void OnHelp();
    void OnAbout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Files dropped on the window or its list (which leaves drops to the window) are added as
    // Browse adds them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateList();
    BitmapButton* CreateButton(int id, const QString& caption, int x, int y, int w, int h,
                               const Anchors& anchors = kStayTopLeft);
    void BindCommands();
    void SetUpButtons();
    void OnInitDialog();
    void ShowClearButtonsState();
    void ShowListState();
    void AppendRow(const QString& path);
    bool IsListed(const QString& path) const;
    void Renumber();
    void LeaveOutVanishedFiles();
    // Repairs the listed files, the Preview showing this one first ("" or not listed: the first).
    void RepairFrom(const QString& firstShown);
    void BuildFileList(const QString& current);
    void OnRowMenu(const QPoint& at);
    void RunPreview();
    void ShowInPlace(const QRect& place);
    void ExitProcedure();
    bool Ask(const QString& question, QWidget* owner);
    void Inform(const QString& text);

    FileListTable* m_list = nullptr;
    BitmapButton* m_btnBrowse = nullptr;
    BitmapButton* m_btnClearSelected = nullptr;
    BitmapButton* m_btnClearAll = nullptr;
    BitmapButton* m_btnRepair = nullptr;
    QMenuBar* m_menu = nullptr;
    QIcon m_hIcon;
    int m_nSelectionMark = -1; // the row last selected; -1: none
};
