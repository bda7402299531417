#include "dialogs/CTarnwickDlg.h"

#include "app/AppState.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/AppIcon.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/FileListTable.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/MainMenu.h"
#include "dialogs/MainWindowControls.h"
#include "dialogs/SystemMenu.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "skin/BitmapButton.h"
#include "skin/StartupSplash.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QTableWidget>

namespace {

// The size of the large icon the minimised main window shows.
constexpr int kIconSize = 32;

} // namespace

CTarnwickDlg::CTarnwickDlg(QWidget* parent) : CSkinnedDialog(parent)
{
    // A window of its own in the task bar, which the user may resize and maximise: the list grows
    // with it.
    AllowResizing(Qt::Window);
    setAcceptDrops(true);
    CreateControls();
    m_hIcon = LoadAppIcon();
    LoadSkin(BmpPath(QStringLiteral("Browse.bmp")));
    // The splash is on screen, and gone again, before the main window first shows.
    ShowStartupSplash(BmpPath(QStringLiteral("Flash.bmp")));
    OnInitDialog();
}

void CTarnwickDlg::CreateControls()
{
    m_menu = CreateMenu135(this);
    SetMenuBar(m_menu);
    SetDialogSizeDlu(484, 290);
    // Cut between the list and the button panel, and between the brand and the steps: the panel,
    // the steps, the Repair band and the clearing buttons (over the panel's plain middle) follow
    // the grown edges.
    StretchSkinAt(410, 165);

    CreateList();
    // The file buttons sit inside the skin's rounded panel (412 to 481), clear of the window's edge.
    const Anchors followRight{1, 0, 1, 0};
    m_btnBrowse = CreateButton(IDC_BROWSE, QStringLiteral("&Browse"), 418, 76, 57, 14, followRight);
    m_btnClearSelected =
        CreateButton(IDC_CLEAR_SELECTED, QStringLiteral("Clear &selected"), 416, 148, 61, 14, kFollowBottomRight);
    m_btnClearAll = CreateButton(IDC_CLEAR_ALL, QStringLiteral("Clear A&ll"), 416, 170, 61, 14, kFollowBottomRight);
    m_btnRepair = CreateButton(IDC_REPAIR, QStringLiteral("&Repair"), 425, 269, 57, 14, kFollowBottomRight);
    const int toolX[] = {1, 34, 66, 98, 130, 162};
    for (int i = 0; i < 6; ++i)
        CreateButton(IDC_TOOL_OPEN + i, QString(), toolX[i], 1, 34, 28);
    PlaceDlu(new QLabel(QStringLiteral("Select File(s)    :"), this), 150, 55, 60, 18);
    BindCommands();
}

void CTarnwickDlg::CreateList()
{
    m_list = new FileListTable(0, 2, this);
    SetControlId(m_list, IDC_FILE_LIST);
    PlaceDlu(m_list, 149, 76, 259, 108, Anchors{0, 0, 1, 1});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    // A row's own menu, not the window's; a double click shows that file's repair first.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CTarnwickDlg::OnRowMenu);
    connect(m_list, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { RepairFrom(m_list->item(row, 1)->text()); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    m_nSelectionMark = selected.indexes().first().row();
            });
}

BitmapButton* CTarnwickDlg::CreateButton(int id, const QString& caption, int x, int y, int w, int h,
                                         const Anchors& anchors)
{
    auto* button = new BitmapButton(caption, this);
    SetControlId(button, id);
    PlaceDlu(button, x, y, w, h, anchors);
    return button;
}

// A tool button, a menu item and, for Browse, a panel button can share one handler, so a change to
// a handler reaches each of them.
void CTarnwickDlg::BindCommands()
{
    const auto onClick = [this](int id, void (CTarnwickDlg::*handler)()) {
        connect(ControlById<BitmapButton>(id), &QPushButton::clicked, this, handler);
    };
    const auto onMenu = [this](int id, void (CTarnwickDlg::*handler)()) {
        connect(MenuItem(m_menu, id), &QAction::triggered, this, handler);
    };
    onClick(IDC_BROWSE, &CTarnwickDlg::OnBrowse);
    onClick(IDC_TOOL_OPEN, &CTarnwickDlg::OnBrowse);
    onMenu(ID_FILE_SELECTSOURCEFILE, &CTarnwickDlg::OnBrowse);
    onClick(IDC_CLEAR_SELECTED, &CTarnwickDlg::OnClearSelected);
    onClick(IDC_CLEAR_ALL, &CTarnwickDlg::OnClearAll);
    onClick(IDC_REPAIR, &CTarnwickDlg::OnRepair);
    onClick(IDC_TOOL_EXIT, &CTarnwickDlg::OnExit);
    onMenu(ID_FILE_EXIT, &CTarnwickDlg::OnExit);
    connect(MenuItem(m_menu, ID_FILE_VIEWLOG), &QAction::triggered, this, [] { ShowActivityLog(); });
    onClick(IDC_TOOL_HELP, &CTarnwickDlg::OnHelp);
    onMenu(ID_HELP_CONTENTS, &CTarnwickDlg::OnHelp);
    onClick(IDC_TOOL_ABOUT, &CTarnwickDlg::OnAbout);
    onMenu(ID_HELP_ABOUTUS, &CTarnwickDlg::OnAbout);
    // Save Current and Save All belong to the Preview: here their buttons and items do nothing.
}

void CTarnwickDlg::OnInitDialog()
{
    connect(AppendAboutToSystemMenu(this), &QAction::triggered, this, &CTarnwickDlg::OnAbout);
    SetUpButtons();
    setWindowIcon(m_hIcon);
    setWindowTitle(g_szAppTitle);
    g_pMainDlg = this;
    MenuItem(m_menu, ID_FILE_SELECTSOURCEFILE)->setShortcut(QKeySequence::Open);
    MenuItem(m_menu, ID_FILE_SAVECURRENTFILE)->setEnabled(false);
    MenuItem(m_menu, ID_FILE_SAVEALLFILE)->setEnabled(false);
    // Their grey buttons do nothing here, so Tab passes them by.
    ControlById<BitmapButton>(IDC_TOOL_SAVE_CURRENT)->setFocusPolicy(Qt::NoFocus);
    ControlById<BitmapButton>(IDC_TOOL_SAVE_ALL)->setFocusPolicy(Qt::NoFocus);
    // Enter starts the repair from anywhere but another button, the file list included.
    m_btnRepair->setDefault(true);
    m_list->setHorizontalHeaderLabels({QStringLiteral(" File No."), QStringLiteral(" File Name")});
    m_list->setColumnWidth(0, 60);
    m_list->SetLastColumnWidth(500);
    ShowListState();
}

void CTarnwickDlg::SetUpButtons()
{
    struct ButtonLook {
        int id;
        const char* normal; // "" = none: the hover picture shows in every state
        const char* hover;
        const char* tooltip;
    };
    static const ButtonLook looks[] = {
        {IDC_TOOL_OPEN, "Open.bmp", "OpenA.bmp", "Open"},
        {IDC_TOOL_SAVE_CURRENT, "", "SaveCurrentD.bmp", "Save Current"},
        {IDC_TOOL_SAVE_ALL, "", "SaveAllD.bmp", "Save All"},
        {IDC_TOOL_HELP, "Help.bmp", "HelpA.bmp", "Help"},
        {IDC_TOOL_ABOUT, "AboutUsBT.bmp", "AboutUsBTA.bmp", "About Us"},
        {IDC_TOOL_EXIT, "ExitBT.bmp", "ExitBTA.bmp", "Exit"},
        {IDC_REPAIR, "repair.bmp", "repair.bmp", "Repair"},
        {IDC_BROWSE, "browseBt.bmp", "browseBt.bmp", "Browse"},
        {IDC_CLEAR_SELECTED, "clearselected-a.bmp", "clearselected-a.bmp", "Clear Selected"},
        {IDC_CLEAR_ALL, "clear-all-d.bmp", "clear-all-d.bmp", "Clear All"},
    };
    // An empty name becomes an empty string instead of going through BmpPath, which would turn it
    // into a path that names no picture.
    const auto picture = [](const char* name) { return *name ? BmpPath(QString::fromLatin1(name)) : QString(); };
    for (const ButtonLook& look : looks)
        SetUpButton(ControlById<BitmapButton>(look.id), picture(look.normal), picture(look.hover),
                    QString::fromLatin1(look.tooltip));
}

// Changes pictures only: the buttons stay enabled, and their handlers test the flags themselves.
// Both pictures follow g_bClearSelActive, so g_bClearAllActive must be set and cleared along with
// it, as the list code does. Call this after each change of the flags.
void CTarnwickDlg::ShowClearButtonsState()
{
    const bool active = g_bClearSelActive != 0;
    const QString clearSelected =
        BmpPath(active ? QStringLiteral("clearselected-a.bmp") : QStringLiteral("clearselected-d.bmp"));
    const QString clearAll = BmpPath(active ? QStringLiteral("clearall-a.bmp") : QStringLiteral("clearall-d.bmp"));
    SetUpButton(m_btnClearSelected, clearSelected, clearSelected, QStringLiteral("Clear Selected"));
    SetUpButton(m_btnClearAll, clearAll, clearAll, QStringLiteral("Clear All"));
}

void CTarnwickDlg::paintEvent(QPaintEvent* event)
{
    if (isMinimized()) {
        QPainter painter(this);
        // Centres the icon, rounding an odd remainder up: a width of 35 leaves 3 pixels, and (35 -
        // 32 + 1) / 2 puts the icon at 2.
        const int x = (width() - kIconSize + 1) / 2;
        const int y = (height() - kIconSize + 1) / 2;
        painter.drawPixmap(x, y, m_hIcon.pixmap(kIconSize, kIconSize));
        return;
    }
    CSkinnedDialog::paintEvent(event);
}

void CTarnwickDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Leaves at once: no workspace cleanup, no Sweepel.
        if (Ask(QStringLiteral("Do you want to exit ? "), nullptr))
            KillOwnProcess();
        // The key is used up even when the answer is No, so the base class never applies its own
        // handling of Escape.
        return;
    case Qt::Key_F1:
        OnHelp(); // an open help window comes to the front
        break;
    case Qt::Key_Delete:
        // Clears the selected file while the list has the focus, as Clear selected does.
        if (m_list->hasFocus()) {
            // The same checks and question apply as for the button, so with no row marked the user
            // is told to select one.
            OnClearSelected();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab moves on as Tab does; the file list passes it up here.
        if (event->modifiers() & Qt::ControlModifier) {
            // The argument is true for forward. Ctrl+Tab gives true; with Shift held the key
            // arrives as Backtab, or as Tab with the Shift modifier, and both give false and move
            // back.
            focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            return;
        }
        break;
    default:
        break;
    }
    CSkinnedDialog::keyPressEvent(event);
}

void CTarnwickDlg::OnHelp()
{
    ShowHelpFile();
}

void CTarnwickDlg::OnAbout()
{
    ShowAboutBox(this);
}

void CTarnwickDlg::OnExit()
{
    if (Ask(QStringLiteral("Do you want to exit?"), this))
        ExitProcedure();
}

void CTarnwickDlg::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the window ends only through the exit procedure
    m_btnRepair->setEnabled(false);
    if (Ask(QStringLiteral("Do you want to exit?"), this))
        ExitProcedure();
    else
        ShowListState();
}

// The cleanup must come first, since nothing more runs here once the process has ended. Callers
// ask the user beforehand; this asks nothing.
void CTarnwickDlg::ExitProcedure()
{
    CleanupWorkspace(CleanupForm::Exit);
    KillOwnProcess();
}

// Only Yes gives true; whatever else the message box returns counts as No, so callers stay in the
// program or leave the list as it is.
bool CTarnwickDlg::Ask(const QString& question, QWidget* owner)
{
    return MessageBoxes().Show(owner, question, g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo)
           == MsgResult::Yes;
}

void CTarnwickDlg::Inform(const QString& text)
{
    MessageBoxes().Show(this, text, g_strMsgCaption, MsgIcon::Information, MsgButtons::Ok);
}
