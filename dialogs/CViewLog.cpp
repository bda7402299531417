#include "dialogs/CViewLog.h"

#include "app/AppState.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/SystemMenu.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "skin/BitmapButton.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Template 134, in dialog units.
constexpr int kTemplateWidth = 186;
constexpr int kTemplateHeight = 73;
constexpr int IDC_BUTTON_OK = 1026;
constexpr int IDC_BUTTON_OPENFOLDER = 1027;
constexpr int IDC_LIST_NOTSAVED = 1028;
// A run with files not saved lists them below the text: the dialog grows by the list's height.
constexpr int kListHeight = 84;

// The completion dialog has no document view of its own: its blanking step has nothing to do,
// but it makes the cleanup stop when the workspace list is already empty.
void CleanupWithoutViews()
{
    CleanupWorkspace(CleanupForm::Exit, [] {});
}

} // namespace

CViewLog::CViewLog(const QList<NotSavedFile>& notSaved, const QString& destination, QWidget* parent)
    : CSkinnedDialog(parent), m_notSaved(notSaved), m_strDestination(destination)
{
    LoadSkin(BmpPath("ViewLog.bmp"));
    CreateControls();
}

void CViewLog::CreateControls()
{
    const int grow = m_notSaved.isEmpty() ? 0 : kListHeight;
    SetDialogSizeDlu(kTemplateWidth, kTemplateHeight + grow);
    PlaceDlu(new QGroupBox(this), 9, 0, 164, 50 + grow);
    auto* text = new QLabel(CompletionText(), this);
    if (m_notSaved.isEmpty()) {
        PlaceDlu(text, 38, 25, 109, 10);
    } else {
        // Right of the skin's tick, where the one-line text starts too, and within the frame.
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        PlaceDlu(text, 38, 5, 130, 42);
        AddNotSavedList(50, kListHeight - 4);
    }
    // Open Folder and OK side by side, in the middle of the row where OK stood alone.
    const int row = 55 + grow;
    m_btnOpenFolder = new BitmapButton(QStringLiteral("Open Folder"), this);
    SetControlId(m_btnOpenFolder, IDC_BUTTON_OPENFOLDER);
    m_btnOpenFolder->setAutoDefault(false);
    PlaceDlu(m_btnOpenFolder, 41, row, 56, 14);
    m_btnOpenFolder->setEnabled(!m_strDestination.isEmpty());
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &CViewLog::OnOpenFolder);
    m_btnOK = new BitmapButton(QStringLiteral("OK"), this);
    SetControlId(m_btnOK, IDC_BUTTON_OK);
    PlaceDlu(m_btnOK, 105, row, 40, 14);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &CViewLog::OnOK);
}

// Each file not saved on a row of its own: its name, and why; the full path in its tooltip. The
// list scrolls, so a run of any size fits.
void CViewLog::AddNotSavedList(int top, int height)
{
    auto* list = new QTreeWidget(this);
    SetControlId(list, IDC_LIST_NOTSAVED);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Reason")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    for (const NotSavedFile& file : m_notSaved) {
        auto* row = new QTreeWidgetItem(list, {QFileInfo(file.path).fileName(), file.reason});
        row->setToolTip(0, file.path);
        row->setToolTip(1, file.reason);
    }
    list->header()->setStretchLastSection(true);
    list->resizeColumnToContents(0);
    PlaceDlu(list, 14, top, 154, height);
    list->setColumnWidth(0, std::min(list->columnWidth(0), list->width() / 2));
}

QString CViewLog::CompletionText() const
{
    if (m_notSaved.isEmpty())
        return QStringLiteral("Process completed successfully.");
    const qsizetype count = m_notSaved.size();
    return count == 1 ? QStringLiteral("Process completed, but 1 of the files could not be saved:")
                      : QStringLiteral("Process completed, but %1 of the files could not be saved:").arg(count);
}

void CViewLog::OnInitDialog()
{
    QAction* about = AppendAboutToSystemMenu(this);
    // Every command of the window menu cleans the workspace first; About does nothing more.
    connect(about, &QAction::triggered, this, [] { CleanupWithoutViews(); });
    SetUpButton(m_btnOK, BmpPath("ok.bmp"), BmpPath("ok.bmp"), QStringLiteral("OK"));
    SetUpButton(m_btnOpenFolder, {}, {}, QStringLiteral("Opens the folder the files were saved into"));
    setWindowTitle(g_szAppTitle);
    LogRunOutcome(m_notSaved);
}

int CViewLog::exec()
{
    OnInitDialog();
    return CSkinnedDialog::exec();
}

void CViewLog::OnOK()
{
    CleanupWithoutViews();
    accept();
    KillOwnProcess();
}

void CViewLog::OnOpenFolder()
{
    ShellOpen(m_strDestination);
}

void CViewLog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    CleanupWithoutViews();
    KillOwnProcess();
}

void CViewLog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        CSkinnedDialog::keyPressEvent(event);
        return;
    }
    const MsgResult answer =
        MessageBoxes().Show(this, QStringLiteral(" Saving Process is in running, Do you want to exit ? "),
                            g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo);
    if (answer == MsgResult::Yes)
        KillOwnProcess();
}
