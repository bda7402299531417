#include "dialogs/CProgressBar.h"

#include "app/AppState.h"
#include "app/RunLog.h"
#include "dialogs/AppIcon.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/GuiEngineHost.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "skin/BitmapButton.h"
#include "skin/LabelText.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <system_error>

namespace {

enum AnalysisControl {
    IDC_PROGRESS = 1024,
    IDC_STOP = 1026,
    IDC_PAUSE = 1027,
    IDC_STEP = 1050,
};

const QString kStepTemplateText = QStringLiteral("Static");
const QString kRunningText = QStringLiteral("Analysis is in Progress, Please  wait .....");
const QString kPausedText = QStringLiteral("Analysis is paused; Resume goes on.");

} // namespace

CProgressBar::CProgressBar(QWidget* parent) : JobProgressDialog(parent)
{
    CreateControls();
    InstallGuiEngineHost();
    g_pAnalysisDlg = this;
}

CProgressBar::~CProgressBar()
{
    if (g_pAnalysisDlg == this)
        g_pAnalysisDlg = nullptr;
}

void CProgressBar::CreateControls()
{
    SetDialogSizeDlu(214, 97);

    m_btnPause = new BitmapButton(QStringLiteral("Pause"), this);
    SetControlId(m_btnPause, IDC_PAUSE);
    PlaceDlu(m_btnPause, 109, 74, 55, 14);
    connect(m_btnPause, &QPushButton::clicked, this, &CProgressBar::OnPauseResume);

    m_btnStop = new BitmapButton(QStringLiteral("Stop"), this);
    SetControlId(m_btnStop, IDC_STOP);
    PlaceDlu(m_btnStop, 50, 73, 55, 14);
    connect(m_btnStop, &QPushButton::clicked, this, &CProgressBar::OnStop);

    SetStateTexts(AddCaptionDlu(kRunningText, 57, 24, 128, 8), kRunningText, kPausedText);
    AddCaptionDlu(QStringLiteral("File Name :"), 20, 13, 38, 8);
    m_lblFileName = AddCaptionDlu({}, 59, 13, 132, 8);

    m_barStep = new QProgressBar(this);
    SetControlId(m_barStep, IDC_PROGRESS);
    PlaceDlu(m_barStep, 20, 36, 171, 12);
    m_barStep->setRange(0, 100);
    m_barStep->setTextVisible(false);

    auto* frame = new QGroupBox(this);
    PlaceDlu(frame, 13, 8, 186, 60);
    frame->lower(); // a frame behind the controls it surrounds

    m_lblStep = new QLabel(kStepTemplateText, this);
    SetControlId(m_lblStep, IDC_STEP);
    PlaceDlu(m_lblStep, 20, 24, 36, 8);
}

int CProgressBar::exec()
{
    try {
        OnInitDialog();
    } catch (const std::system_error&) {
        return QDialog::Rejected; // no worker, no job: nothing was written
    }
    const int endCode = JobProgressDialog::exec();
    WaitForWorker();
    return endCode;
}

void CProgressBar::OnInitDialog()
{
    setWindowIcon(LoadAppIcon());
    SetUpButton(m_btnStop, QString(), BmpPath(QStringLiteral("stop.bmp")), QStringLiteral("Stop"));
    LoadSkin(BmpPath(QStringLiteral("ProgressBar.bmp")));

    // Every showing starts from the template's state: nothing of the last one is inherited.
    m_barStep->setValue(0);
    m_lblStep->setText(kStepTemplateText);
    const FileNode* node = CurrentFileNode();
    SetPathText(m_lblFileName, node ? node->strPath : QString());
    m_bResult = 0;
    BeginRun();

    setWindowTitle(g_szAppTitle);
    m_btnPause->setFocus();
    StartWorker([this] { AnalysisThreadProc(this); });
}

int AnalysisThreadProc(CProgressBar* dialog)
{
    dialog->m_bResult = RunCurrentFile();
    dialog->JobReturned();
    return 0;
}

int RunCurrentFile()
{
    const FileNode* node = CurrentFileNode();
    return node && g_repair.RepairFile(node->strPath.toStdString()) ? 1 : 0;
}

// A finished job ends the dialog through accept(); a failed or stopped one must not go through
// reject(), which here is the Cancel command that asks first.
void CProgressBar::OnJobReturned()
{
    if (m_bResult == 1)
        accept();
    else
        JobProgressDialog::done(QDialog::Rejected);
}

void CProgressBar::OnStop()
{
    if (!AskWhileHeld(QStringLiteral("Do you want to stop the analysis process?")))
        return;
    // The job closes its files at its next check point; what it wrote so far stays.
    EndJob();
    LogRunEnd(kAnalysisStopped);
    accept();
}

void CProgressBar::reject()
{
    OnStop();
}

void CProgressBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        OnEscape();
        return;
    case Qt::Key_F1:
        return; // no help for this window
    default:
        JobProgressDialog::keyPressEvent(event);
    }
}

void CProgressBar::OnEscape()
{
    if (AskWhileHeld(QStringLiteral("Do you want to exit ? "))) {
        LogRunEnd(kRunAborted);
        KillOwnProcess(); // at once: the partial output goes with the process
    }
}
