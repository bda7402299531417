#include "dialogs/CViewLog.h"

#include "app/AppState.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/SystemMenu.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "skin/BitmapButton.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Template 134, in dialog units.
constexpr int kTemplateWidth = 186;
constexpr int kTemplateHeight = 73;
constexpr int IDC_BUTTON_OK = 1026;
constexpr int IDC_BUTTON_OPENFOLDER = 1027;
constexpr int IDC_LIST_NOTSAVED = 1028;
// A run with files not saved lists them below the text: the dialog grows by the list's height,
// and is wider, so that most reasons fit on a line; the user may make it larger still.
constexpr int kListHeight = 84;
constexpr int kListWidening = 114;
constexpr Anchors kStretch{0, 0, 1, 1};

// A tree's rows are as high as their text at the width their column has now: Qt's tree measures a
// wrapped text without its column's width, on one line.
class WrappingDelegate final : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem wrapped = option;
        initStyleOption(&wrapped, index);
        const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &wrapped, m_view) + 1);
        const int width = std::max(1, m_view->columnWidth(index.column()) - margin);
        const QRect text = wrapped.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                            Qt::TextWordWrap | Qt::TextWrapAnywhere, wrapped.text);
        const QSize plain = QStyledItemDelegate::sizeHint(option, index);
        return {plain.width(), std::max(plain.height(), text.height() + margin)};
    }

private:
    QTreeView* m_view;
};

// The completion dialog has no document view of its own: its blanking step has nothing to do,
// but it makes the cleanup stop when the workspace list is already empty.
void CleanupWithoutViews()
{
    CleanupWorkspace(CleanupForm::Exit, [] {});
}

} // namespace

CViewLog::CViewLog(const QList<NotSavedFile>& notSaved, const QString& destination, const QStringList& saved,
                   QWidget* parent)
    : CSkinnedDialog(parent), m_notSaved(notSaved), m_strDestination(destination), m_saved(saved)
{
    // The tick says that every file was saved; a run that left files behind shows a warning.
    LoadSkin(BmpPath(notSaved.isEmpty() ? "ViewLog.bmp" : "ViewLogUnsaved.bmp"));
    CreateControls();
}

void CViewLog::CreateControls()
{
    const bool listed = !m_notSaved.isEmpty();
    const int grow = listed ? kListHeight : 0;
    const int widen = listed ? kListWidening : 0;
    if (listed)
        AllowResizing(Qt::Dialog);
    SetDialogSizeDlu(kTemplateWidth + widen, kTemplateHeight + grow);
    PlaceDlu(new QGroupBox(this), 9, 0, 164 + widen, 50 + grow, kStretch);
    auto* text = new QLabel(this);
    text->setToolTip(m_strDestination);
    // Right of the skin's tick, within the frame: the designed line, then what was saved where.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!listed) {
        PlaceDlu(text, 38, 14, 130, 32);
    } else {
        PlaceDlu(text, 38, 5, 130 + widen, 42, kStretchRight);
        AddNotSavedList(50, kListHeight - 4);
    }
    text->setText(CompletionText() + u'\n' + SavedText(text->width()));
    // Open Folder and OK side by side, in the middle of the row where OK stood alone.
    const int row = 55 + grow;
    const int centre = widen / 2;
    m_btnOpenFolder = new BitmapButton(QStringLiteral("Open Folder"), this);
    SetControlId(m_btnOpenFolder, IDC_BUTTON_OPENFOLDER);
    m_btnOpenFolder->setAutoDefault(false);
    PlaceDlu(m_btnOpenFolder, 41 + centre, row, 56, 14, kFollowBottomCentre);
    m_btnOpenFolder->setEnabled(!m_strDestination.isEmpty());
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &CViewLog::OnOpenFolder);
    m_btnOK = new BitmapButton(QStringLiteral("OK"), this);
    SetControlId(m_btnOK, IDC_BUTTON_OK);
    PlaceDlu(m_btnOK, 105 + centre, row, 40, 14, kFollowBottomCentre);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &CViewLog::OnOK);
}

// Each file not saved on a row of its own: its name, and why, the reason wrapped onto as many
// lines as it needs, so none is cut; the full path in the name's tooltip. The list scrolls, so a
// run of any size fits.
void CViewLog::AddNotSavedList(int top, int height)
{
    auto* list = new QTreeWidget(this);
    SetControlId(list, IDC_LIST_NOTSAVED);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Reason")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setWordWrap(true);
    list->setUniformRowHeights(false);
    list->setItemDelegate(new WrappingDelegate(list));
    // A column that changes its width changes how high its rows are.
    connect(list->header(), &QHeaderView::sectionResized, list, [list] { list->doItemsLayout(); });
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const NotSavedFile& file : m_notSaved) {
        auto* row = new QTreeWidgetItem(list, {QFileInfo(file.path).fileName(), file.reason});
        row->setToolTip(0, file.path);
    }
    list->header()->setStretchLastSection(true);
    list->resizeColumnToContents(0);
    PlaceDlu(list, 14, top, 154 + kListWidening, height, kStretch);
    list->setColumnWidth(0, std::min(list->columnWidth(0), list->width() / 3));
}

QString CViewLog::CompletionText() const
{
    if (m_notSaved.isEmpty())
        return QStringLiteral("Process completed successfully.");
    const qsizetype count = m_notSaved.size();
    return count == 1 ? QStringLiteral("Process completed, but 1 of the files could not be saved:")
                      : QStringLiteral("Process completed, but %1 of the files could not be saved:").arg(count);
}

// How many files went where; the folder's middle gives way when it is long (the whole folder is
// the text's tooltip).
QString CViewLog::SavedText(int width) const
{
    const qsizetype count = m_saved.size();
    const QString saved = count == 0   ? QStringLiteral("No file was saved")
                          : count == 1 ? QStringLiteral("1 file was saved")
                                       : QStringLiteral("%1 files were saved").arg(count);
    if (m_strDestination.isEmpty())
        return saved + u'.';
    const QString folder = fontMetrics().elidedText(m_strDestination, Qt::ElideMiddle, width);
    return saved + QStringLiteral(" into ") + folder + u'.';
}

void CViewLog::OnInitDialog()
{
    QAction* about = AppendAboutToSystemMenu(this);
    // Every command of the window menu cleans the workspace first; About does nothing more.
    connect(about, &QAction::triggered, this, [] { CleanupWithoutViews(); });
    SetUpButton(m_btnOK, BmpPath("ok.bmp"), BmpPath("ok.bmp"), QStringLiteral("OK"));
    SetUpButton(m_btnOpenFolder, {}, {}, QStringLiteral("Opens the folder the files were saved into"));
    setWindowTitle(g_szAppTitle);
    LogRunOutcome(m_saved, m_notSaved);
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

// The run is over: Escape closes the dialog as OK does, with nothing left to ask.
void CViewLog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        OnOK();
    else
        CSkinnedDialog::keyPressEvent(event);
}
