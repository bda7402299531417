#include "dialogs/CPreview.h"

#include "app/AppState.h"
#include "app/RunLog.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CExplorer1.h"
#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/MainMenu.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/SystemMenu.h"
#include "platform/FileOps.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/Sleep.h"
#include "skin/BitmapButton.h"
#include "skin/CTransparentStatic.h"
#include "skin/LabelText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

#include <utility>

namespace {

// Template 130, in dialog units.
constexpr int kTemplateWidth = 484;
constexpr int kTemplateHeight = 290;
constexpr int kStepWaitMs = 500;
constexpr int kCaptionGap = 3; // pixels between a caption and the value after it

enum ControlId : int {
    IDC_BUTTON_OPEN = 1040,
    IDC_BUTTON_SAVECURRENT_TOOL = 1047,
    IDC_BUTTON_SAVEALL_TOOL = 1042,
    IDC_BUTTON_HELP = 1043,
    IDC_BUTTON_ABOUTUS = 1044,
    IDC_BUTTON_EXIT = 1045,
    IDC_STATIC_SOURCEFILE = 1037,
    IDC_VIEWER_A = 1006,
    IDC_VIEWER_B = 1052,
    IDC_STATIC_FILENUMBER = 1012,
    IDC_STATIC_SLASH = 1036,
    IDC_STATIC_FILECOUNT = 1033,
    IDC_BUTTON_BACKFILE = 1013,
    IDC_BUTTON_NEXTFILE = 1014,
    IDC_BUTTON_BACK = 1015,
    IDC_BUTTON_SAVECURRENT = 1017,
    IDC_BUTTON_SAVEALL = 1016,
    IDC_STATIC_PAGE = 1053,
};

bool AskYesNo(QWidget* owner, const QString& question)
{
    return MessageBoxes().Show(owner, question, g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo)
           == MsgResult::Yes;
}

} // namespace

CPreview::CPreview(QWidget* parent) : CSkinnedDialog(parent)
{
    // Read in: the window grows, and its viewer with it.
    AllowResizing(Qt::Dialog);
    LoadSkin(BmpPath("Preview.bmp"));
    CreateControls();
    SetUpReadingKeys();
    InstallInputFilter();
}

CPreview::~CPreview()
{
    // A document still loading has its file in the workspace all the same: its navigation must
    // be recorded for the cleanup that follows.
    StopNavigations();
    if (g_pPreviewDlg == this)
        g_pPreviewDlg = nullptr;
}

void CPreview::CreateControls()
{
    // The menu bar sits above the client area, as a menu does outside a window's client area.
    m_menu = CreateMenu135(this);
    SetMenuBar(m_menu);
    SetDialogSizeDlu(kTemplateWidth, kTemplateHeight);

    auto button = [this](int id, const QString& caption, int x, int y, int w, int h,
                         const Anchors& anchors = kStayTopLeft) {
        auto* b = new BitmapButton(caption, this);
        SetControlId(b, id);
        PlaceDlu(b, x, y, w, h, anchors);
        b->setAutoDefault(false);
        return b;
    };
    m_btnOpen = button(IDC_BUTTON_OPEN, {}, 1, 3, 34, 28);
    m_btnToolSaveCurrent = button(IDC_BUTTON_SAVECURRENT_TOOL, {}, 31, 3, 34, 28);
    m_btnToolSaveAll = button(IDC_BUTTON_SAVEALL_TOOL, {}, 62, 3, 34, 28);
    m_btnHelp = button(IDC_BUTTON_HELP, {}, 93, 3, 34, 28);
    m_btnAboutUs = button(IDC_BUTTON_ABOUTUS, {}, 124, 3, 34, 28);
    m_btnExit = button(IDC_BUTTON_EXIT, {}, 155, 3, 34, 28);

    AddCaptionDlu(QStringLiteral("Source File  :"), 145, 48, 45, 9);
    m_lblSourceFile = new CTransparentStatic(this);
    SetControlId(m_lblSourceFile, IDC_STATIC_SOURCEFILE);
    PlaceDlu(m_lblSourceFile, 192, 48, 279, 18, kStretchRight);
    m_lblSourceFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_viewerA = new CExplorer1(this);
    SetControlId(m_viewerA, IDC_VIEWER_A);
    PlaceDlu(m_viewerA, 0, 63, 278, 174);
    m_viewerB = new CExplorer1(this);
    SetControlId(m_viewerB, IDC_VIEWER_B);
    PlaceDlu(m_viewerB, 144, 67, 337, 174);

    // The rows below the viewer go down with the window's bottom edge: the numbers and Back
    // stay left, the stepping buttons in the middle, the page number and the saving buttons right.
    m_lblNumberCaption = AddCaptionDlu(QStringLiteral(" File Number :"), 144, 247, 44, 8, kFollowBottomLeft);
    m_lblFileNumber = new CTransparentStatic(this);
    SetControlId(m_lblFileNumber, IDC_STATIC_FILENUMBER);
    m_lblSlash = new QLabel(QStringLiteral("/"), this);
    SetControlId(m_lblSlash, IDC_STATIC_SLASH);
    m_lblFileCount = new QLabel(this);
    SetControlId(m_lblFileCount, IDC_STATIC_FILECOUNT);
    for (QLabel* label : {static_cast<QLabel*>(m_lblFileNumber), m_lblSlash, m_lblFileCount})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LayOutNumberRow();

    m_lblPage = new QLabel(this);
    SetControlId(m_lblPage, IDC_STATIC_PAGE);
    PlaceDlu(m_lblPage, 377, 247, 100, 8, kFollowBottomRight); // right-aligned with the viewer
    m_lblPage->setAlignment(Qt::AlignRight | Qt::AlignTop);

    m_btnBackFile = button(IDC_BUTTON_BACKFILE, QStringLiteral("Bac&k File"), 250, 247, 61, 14, kFollowBottomCentre);
    m_btnNextFile = button(IDC_BUTTON_NEXTFILE, QStringLiteral("&Next File"), 314, 247, 61, 14, kFollowBottomCentre);
    m_btnBack = button(IDC_BUTTON_BACK, QStringLiteral("&Back"), 144, 268, 57, 14, kFollowBottomLeft);
    m_btnSaveCurrent =
        button(IDC_BUTTON_SAVECURRENT, QStringLiteral("Save &Current File"), 335, 268, 73, 14, kFollowBottomRight);
    m_btnSaveAll = button(IDC_BUTTON_SAVEALL, QStringLiteral("Save &All"), 409, 268, 73, 14, kFollowBottomRight);

    connect(m_btnNextFile, &QPushButton::clicked, this, &CPreview::OnNextFile);
    connect(m_btnBackFile, &QPushButton::clicked, this, &CPreview::OnBackFile);
    connect(m_btnBack, &QPushButton::clicked, this, &CPreview::OnGoToPreviousStep);
    for (BitmapButton* b : {m_btnSaveCurrent, m_btnToolSaveCurrent})
        connect(b, &QPushButton::clicked, this, [] { SaveCurrentFile(); });
    for (BitmapButton* b : {m_btnSaveAll, m_btnToolSaveAll})
        connect(b, &QPushButton::clicked, this, [] { SaveAllFiles(); });
    connect(m_btnExit, &QPushButton::clicked, this, &CPreview::PreviewExit);
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelpFile(); });
    connect(m_btnAboutUs, &QPushButton::clicked, this, [this] { ShowAboutBox(this); });

    connect(MenuItem(m_menu, ID_FILE_SAVECURRENTFILE), &QAction::triggered, this, [] { SaveCurrentFile(); });
    connect(MenuItem(m_menu, ID_FILE_SAVEALLFILE), &QAction::triggered, this, [] { SaveAllFiles(); });
    connect(MenuItem(m_menu, ID_FILE_EXIT), &QAction::triggered, this, &CPreview::PreviewExit);
    connect(MenuItem(m_menu, ID_FILE_VIEWLOG), &QAction::triggered, this, [] { ShowActivityLog(); });
    connect(MenuItem(m_menu, ID_HELP_CONTENTS), &QAction::triggered, this, [] { ShowHelpFile(); });

    for (CExplorer1* viewer : {m_viewerA, m_viewerB}) {
        connect(viewer, &CExplorer1::NavigateComplete2, this, &CPreview::OnNavigateComplete);
        connect(viewer, &CExplorer1::PageChanged, this, &CPreview::ShowPageNumber);
    }
}

// The template's number labels hold one digit each. When the caption runs past the number, the
// row moves right by as much; a longer number widens its label and moves what follows it.
void CPreview::LayOutNumberRow()
{
    PlaceDlu(m_lblFileNumber, 189, 247, 8, 11, kFollowBottomLeft);
    PlaceDlu(m_lblSlash, 197, 247, 8, 8, kFollowBottomLeft);
    PlaceDlu(m_lblFileCount, 203, 247, 8, 8, kFollowBottomLeft);
    const int shift = qMax(0, m_lblNumberCaption->geometry().right() + kCaptionGap - m_lblFileNumber->x());
    FitRowToTexts({m_lblFileNumber, m_lblSlash, m_lblFileCount}, shift);
}

void CPreview::ShowFileNumbers()
{
    m_lblFileNumber->setText(QString::number(m_nFileNumber));
    m_lblFileCount->setText(QString::number(g_nFileCount));
    LayOutNumberRow();
}

void CPreview::SetUpButtons()
{
    SetUpButton(m_btnOpen, {}, BmpPath("OpenD.bmp"), QStringLiteral("Open"));
    SetUpButton(m_btnToolSaveCurrent, BmpPath("SaveCurrent.bmp"), BmpPath("SaveCurrentA.bmp"),
                QStringLiteral("Save Current"));
    SetUpButton(m_btnToolSaveAll, BmpPath("SaveAll.bmp"), BmpPath("SaveAllA.bmp"), QStringLiteral("Save All"));
    SetUpButton(m_btnHelp, BmpPath("Help.bmp"), BmpPath("HelpA.bmp"), QStringLiteral("Help"));
    SetUpButton(m_btnAboutUs, BmpPath("AboutUsBT.bmp"), BmpPath("AboutUsBTA.bmp"), QStringLiteral("About Us"));
    SetUpButton(m_btnExit, BmpPath("ExitBT.bmp"), BmpPath("ExitBTA.bmp"), QStringLiteral("Exit"));
    SetUpButton(m_btnBack, BmpPath("back.bmp"), BmpPath("back.bmp"), QStringLiteral("Back"));
    SetUpButton(m_btnSaveCurrent, {}, BmpPath("SaveC-a.bmp"), QStringLiteral("Save Current"));
    SetUpButton(m_btnSaveAll, {}, BmpPath("SaveAll-a.bmp"), QStringLiteral("Save All"));
}

// The dialog's initialisation, run once when its window first shows.
void CPreview::OnInitDialog()
{
    QAction* about = AppendAboutToSystemMenu(this);
    // The Preview's About item shows the box through the main window.
    connect(about, &QAction::triggered, this, [] { ShowAboutBox(g_pMainDlg); });
    SetUpButtons();
    setWindowTitle(g_szAppTitle);
    MenuItem(m_menu, ID_FILE_SELECTSOURCEFILE)->setEnabled(false);
    g_pPreviewDlg = this;
    m_btnSaveCurrent->setEnabled(false);
    m_btnSaveAll->setEnabled(false);
    PlaceViewers();

    for (FileNode* node = g_pFileList; node && !node->bCurrent; node = node->pNext)
        ++m_nFileNumber;
    if (FileNode* current = CurrentFileNode())
        SetPathText(m_lblSourceFile, current->strPath);
    ShowFileNumbers();

    ShowFirstDocument();
    UpdateStepButtons();
    JoinFileList({});
}

void CPreview::JoinFileList(const QStringList& paths)
{
    m_waitingFiles += paths;
    if (m_waitingFiles.isEmpty() || !m_bInitialised || QApplication::activeModalWidget() != this)
        return;
    FileNode** tail = &g_pFileList;
    while (*tail)
        tail = &(*tail)->pNext;
    for (const QString& path : std::exchange(m_waitingFiles, {})) {
        g_pNewFileNode = new FileNode{path, 0, nullptr};
        *tail = g_pNewFileNode;
        tail = &g_pNewFileNode->pNext;
        ++g_nFileCount;
        LogFileLine(QString::number(g_nFileCount) + QStringLiteral("-   "), path);
    }
    ShowFileNumbers();
    UpdateStepButtons();
}

bool CPreview::event(QEvent* event)
{
    // Back in front after the Analysis or File Saving dialog: its worker has ended.
    if (event->type() == QEvent::WindowActivate)
        JoinFileList({});
    return CSkinnedDialog::event(event);
}

void CPreview::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    CSkinnedDialog::showEvent(event);
}

void CPreview::UpdateStepButtons()
{
    int count = 0;
    int position = 0;
    for (FileNode* node = g_pFileList; node; node = node->pNext) {
        ++count;
        if (node->bCurrent)
            position = count;
    }
    m_bNextFileActive = count > 1 && position != count;
    SetNextFileLook();
    m_bBackFileActive = position > 1;
    SetBackFileLook();
    m_btnSaveCurrent->setEnabled(true);
    m_btnSaveAll->setEnabled(true);
    m_btnBack->setEnabled(true);
}

void CPreview::SetNextFileLook()
{
    SetUpButton(m_btnNextFile, {}, BmpPath(m_bNextFileActive ? "nextfile-a.bmp" : "nextfile-d.bmp"),
                QStringLiteral("Next File"));
    LetTabStopAt(m_btnNextFile, m_bNextFileActive);
}

void CPreview::SetBackFileLook()
{
    SetUpButton(m_btnBackFile, {}, BmpPath(m_bBackFileActive ? "backfile-a.bmp" : "backfile-d.bmp"),
                QStringLiteral("Back File"));
    LetTabStopAt(m_btnBackFile, m_bBackFileActive);
}

// A stepping button that does nothing now is passed by; holding the focus, it hands it on.
void CPreview::LetTabStopAt(BitmapButton* button, bool active)
{
    button->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (!active && button->hasFocus())
        focusNextChild();
}

void CPreview::OnNextFile()
{
    SleepMs(kStepWaitMs);
    FileNode* current = CurrentFileNode();
    if (!m_bNextFileActive || !current || !current->pNext)
        return;
    ++m_nFileNumber;
    m_bBackFileActive = true;
    SetBackFileLook();

    FileNode* next = current->pNext;
    current->bCurrent = 0;
    next->bCurrent = 1;
    if (!next->pNext) {
        m_bNextFileActive = false;
        SetNextFileLook();
    }
    ShowFileNumbers();
    SetPathText(m_lblSourceFile, next->strPath);
    RunAnalysisStep();
}

void CPreview::OnBackFile()
{
    SleepMs(kStepWaitMs);
    FileNode* previous = nullptr;
    FileNode* current = g_pFileList;
    while (current && !current->bCurrent) {
        previous = current;
        current = current->pNext;
    }
    if (!m_bBackFileActive || !current || !previous)
        return;
    --m_nFileNumber;
    m_bNextFileActive = true;
    SetNextFileLook();

    current->bCurrent = 0;
    previous->bCurrent = 1;
    // Compared by path, not by node: a list that holds the head's path again further on turns
    // Back File inactive there too.
    if (previous->strPath == g_pFileList->strPath) {
        m_bBackFileActive = false;
        SetBackFileLook();
    }
    ShowFileNumbers();
    SetPathText(m_lblSourceFile, previous->strPath);
    RunAnalysisStep();
}

// Repairs the new current file into a workspace folder and shows what that gave. A file that gave
// nothing shows that it has no page: the label and number name it now, so the previous file's
// pages must go.
void CPreview::RunAnalysisStep()
{
    const int result = g_dlgAnalysis->exec();
    const QString output = QString::fromStdString(g_strOutputPath);
    RequestSwitch(result == QDialog::Accepted && PathExists(output) ? output : QString());
}

void CPreview::OnGoToPreviousStep()
{
    if (!AskYesNo(this, QStringLiteral("Do you want to go to previous step ?")))
        return;
    emit ReturningToMainWindow();
    reject();
}

void CPreview::PreviewExit()
{
    if (!AskYesNo(this, QStringLiteral("Do you want to exit?")))
        return;
    CleanWorkspaceForExit();
    KillOwnProcess();
}

void CPreview::CleanWorkspaceForExit()
{
    StopNavigations();
    CleanupWorkspace(CleanupForm::Exit, [this] { BlankViewers(); });
}

void CPreview::paintEvent(QPaintEvent* event)
{
    CompleteSwitch();
    CSkinnedDialog::paintEvent(event);
    PaintViewerGround();
}

void CPreview::closeEvent(QCloseEvent* event)
{
    // The system Close command asks first; the window never closes by it, the program ends.
    event->ignore();
    PreviewExit();
}
