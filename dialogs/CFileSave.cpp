#include "dialogs/CFileSave.h"

#include "app/AppState.h"
#include "app/RunLog.h"
#include "dialogs/CPreview.h"
#include "dialogs/CViewLog.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/SystemMenu.h"
#include "dialogs/UiThreadCall.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "skin/BitmapButton.h"
#include "skin/CTransparentStatic2.h"
#include "skin/LabelText.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include <system_error>

namespace {

// Template 132, in dialog units.
constexpr int kTemplateWidth = 348;
constexpr int kTemplateHeight = 193;

enum ControlId : int {
    IDC_STATIC_FILENAME = 1018,
    IDC_STATIC_FILENUMBER = 1019,
    IDC_STATIC_FILECOUNT = 1012,
    IDC_STATIC_FILEPATH = 1020,
    IDC_STATIC_STEP = 1051,
    IDC_PROGRESS_CURRENT = 1021,
    IDC_PROGRESS_OVERALL = 1032,
    IDC_BUTTON_STOP = 1022,
    IDC_BUTTON_PAUSE = 1023,
};

const QString kRunningText = QStringLiteral("Saving is in Progress, Please  wait .....");
const QString kPausedText = QStringLiteral("Saving is paused; Resume goes on.");

} // namespace

CFileSave::CFileSave(QWidget* parent) : JobProgressDialog(parent)
{
    CreateControls();
    AppendAboutToSystemMenu(this); // nothing to do here when chosen
    g_pSaveDlg = this;
}

CFileSave::~CFileSave()
{
    JoinWorker();
    if (g_pSaveDlg == this)
        g_pSaveDlg = nullptr;
}

void CFileSave::CreateControls()
{
    SetDialogSizeDlu(kTemplateWidth, kTemplateHeight);

    auto group = [this](int x, int y, int w, int h) {
        auto* box = new QGroupBox(this);
        // A frame without a caption is a plain etched line: no panel of its own, so the file
        // labels' copies of the skin match what surrounds them.
        box->setStyleSheet(
            QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin: 0px; }"));
        PlaceDlu(box, x, y, w, h);
    };
    auto label = [this](const QString& text, int x, int y, int w, int h) {
        QLabel* l = AddCaptionDlu(text, x, y, w, h);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto value = [this](int id, int x, int y, int w, int h) {
        auto* l = new CTransparentStatic2(this);
        SetControlId(l, id);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlaceDlu(l, x, y, w, h);
        return l;
    };
    auto bar = [this](int id, int x, int y, int w, int h) {
        auto* b = new QProgressBar(this);
        SetControlId(b, id);
        b->setRange(0, 100);
        b->setValue(0);
        b->setTextVisible(false);
        PlaceDlu(b, x, y, w, h);
        return b;
    };
    auto button = [this](int id, const QString& caption, int x, int y, int w, int h) {
        auto* b = new BitmapButton(caption, this);
        SetControlId(b, id);
        b->setAutoDefault(false);
        PlaceDlu(b, x, y, w, h);
        return b;
    };

    group(3, 0, 342, 157);
    label(QStringLiteral("File Name  :"), 25, 13, 38, 9);
    m_lblFileName = value(IDC_STATIC_FILENAME, 66, 14, 268, 16);
    label(QStringLiteral("File Count :"), 25, 35, 38, 9);
    m_lblFileNumber = value(IDC_STATIC_FILENUMBER, 66, 35, 8, 8);
    m_lblSlash = label(QStringLiteral("/"), 76, 35, 8, 8);
    m_lblFileCount = value(IDC_STATIC_FILECOUNT, 85, 35, 8, 8);
    label(QStringLiteral("File Path   :"), 25, 53, 38, 9);
    m_lblFilePath = value(IDC_STATIC_FILEPATH, 66, 53, 256, 18);
    group(25, 77, 280, 31);
    label(QStringLiteral("Current Progress"), 28, 82, 70, 10);
    m_lblStep = label({}, 89, 83, 60, 8);
    SetControlId(m_lblStep, IDC_STATIC_STEP);
    m_barStep = bar(IDC_PROGRESS_CURRENT, 64, 95, 221, 10);
    group(24, 113, 281, 31);
    label(QStringLiteral("Overall Progress"), 28, 118, 76, 9);
    m_barOverall = bar(IDC_PROGRESS_OVERALL, 64, 131, 221, 10);
    m_lblState = label({}, 25, 146, 280, 9);
    m_btnStop = button(IDC_BUTTON_STOP, QStringLiteral("Stop"), 119, 165, 50, 14);
    m_btnPause = button(IDC_BUTTON_PAUSE, QStringLiteral("Pause"), 189, 165, 50, 14);

    connect(m_btnStop, &QPushButton::clicked, this, &CFileSave::OnStop);
    connect(m_btnPause, &QPushButton::clicked, this, &CFileSave::OnPauseResume);
}

// The initialisation of every showing: each run starts afresh with its own worker.
void CFileSave::OnInitDialog()
{
    LoadSkin(BmpPath("SaveFile.bmp"));
    SetUpButton(m_btnStop, {}, BmpPath("stop.bmp"), QStringLiteral("Stop"));
    setWindowTitle(g_szAppTitle);
    m_bSaved = false;
    BeginRun();
    SetStateTexts(m_lblState, kRunningText, kPausedText);
    m_barStep->setValue(0);
    m_barOverall->setValue(0);
    m_lblStep->clear();
    m_saved.clear();
    m_notSaved.clear();
    const bool all = m_scope == SaveScope::AllFiles;
    LogRunStart(all ? QStringLiteral("Save All into ") : QStringLiteral("Save Current into "), DestinationFolderText());

    try {
        StartWorker([this] { SaveThreadProc(this); });
    } catch (const std::system_error&) {
        // No worker: nothing of the run is saved, and it ends at once.
        const QString reason = QStringLiteral("the save could not start");
        for (const FileNode* node = g_pFileList; node; node = node->pNext) {
            if (all || node->bCurrent)
                m_notSaved.append({node->strPath, reason});
        }
        EndWithoutWorker();
    }
}

int CFileSave::Run(SaveScope scope)
{
    m_scope = scope;
    OnInitDialog();
    return exec();
}

// The program ends, and nothing of the run stays behind: the job removes its temporary output
// at its next check point, and the Preview's copies go. The log tells the files not saved so far
// and that the run was aborted.
void CFileSave::AbortRun()
{
    EndJob();
    LogSaved(m_saved);
    LogNotSaved(m_notSaved);
    LogRunEnd(kRunAborted);
    if (g_pPreviewDlg)
        g_pPreviewDlg->CleanWorkspaceForExit();
    done(QDialog::Rejected);
    KillOwnProcess();
}

void CFileSave::AskToAbort(const QString& question)
{
    if (!m_bSaved && !AskWhileHeld(question))
        return;
    if (m_bSaved) {
        // Nothing to abort, even when the files were saved while the question was up: the
        // worker ends its wait at once, and the run ends as it would after the wait.
        g_jobControl.RequestEnd();
        g_jobControl.LiftHold();
        return;
    }
    AbortRun();
}

void CFileSave::OnStop()
{
    AskToAbort(QStringLiteral("Saving is in Progress. Do you want to abort?"));
}

void CFileSave::closeEvent(QCloseEvent* event)
{
    event->ignore();
    AskToAbort(QStringLiteral("Saving is in Process,Do you want to exit?"));
}

void CFileSave::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        JobProgressDialog::keyPressEvent(event);
        return;
    }
    AskToAbort(QStringLiteral("Saving is in process, Do you want to exit ? "));
}

// Every run ends here, whichever of its files were saved: a Save Current back in the Preview, a
// Save All in the completion dialog, which counts the files not saved.
void CFileSave::OnJobReturned()
{
    JoinWorker();
    if (m_scope == SaveScope::CurrentFile) {
        LogRunOutcome(m_saved, m_notSaved);
        reject();
        return;
    }
    // Both runs end here, as hiding a dialog ends its run: this one's is over, and should the
    // completion dialog's run ever end without ending the program, the Preview's ends too and
    // the main window takes over again, cleans the workspace and shows its list.
    hide();
    if (g_pPreviewDlg)
        g_pPreviewDlg->hide();
    CViewLog completion(m_notSaved, DestinationFolderText(), m_saved);
    completion.exec();
}

void CFileSave::ShowFile(const QString& path, const QString& folder, const QString& number, const QString& count)
{
    RunOnUiThread(this, [=, this] {
        SetPathText(m_lblFileName, path);
        SetPathText(m_lblFilePath, folder);
        m_lblFileNumber->setText(number);
        m_lblFileCount->setText(count);
        LayOutCountRow();
    });
}

// The template's count labels hold one digit each; longer counts widen them and move what
// follows, so every digit shows.
void CFileSave::LayOutCountRow()
{
    PlaceDlu(m_lblFileNumber, 66, 35, 8, 8);
    PlaceDlu(m_lblSlash, 76, 35, 8, 8);
    PlaceDlu(m_lblFileCount, 85, 35, 8, 8);
    FitRowToTexts({m_lblFileNumber, m_lblSlash, m_lblFileCount});
}

void CFileSave::SetOverall(int n)
{
    RunOnUiThread(this, [this, n] { m_barOverall->setValue(n); });
}

void CFileSave::ShowSaved(int written, int count)
{
    QString text;
    if (written == count)
        text = count == 1 ? QStringLiteral("The file is saved.") : QStringLiteral("All %1 files are saved.").arg(count);
    else
        text = QStringLiteral("%1 of %2 files are saved.").arg(written).arg(count);
    RunOnUiThread(this, [this, text] {
        m_barOverall->setValue(100);
        m_bSaved = true;
        SetStateTexts(m_lblState, text, text + QStringLiteral(" Paused; Resume ends the run."));
    });
}
