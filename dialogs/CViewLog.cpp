#include "dialogs/CViewLog.h"

#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/SystemMenu.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "skin/BitmapButton.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Template 134, in dialog units.
constexpr int kTemplateWidth = 186;
constexpr int kTemplateHeight = 73;
constexpr int IDC_BUTTON_OK = 1026;

const QString kLineEnd = QStringLiteral("\r\n");
const QString kStars19 = QString(19, u'*');
const QString kStars35 = QString(35, u'*');

// The completion dialog has no document view of its own: its blanking step has nothing to do,
// but it makes the cleanup stop when the workspace list is already empty.
void CleanupWithoutViews()
{
    CleanupWorkspace(CleanupForm::Exit, [] {});
}

} // namespace

CViewLog::CViewLog(const QStringList& notSaved, QWidget* parent) : CSkinnedDialog(parent), m_notSaved(notSaved)
{
    LoadSkin(BmpPath("ViewLog.bmp"));
    CreateControls();
}

void CViewLog::CreateControls()
{
    SetDialogSizeDlu(kTemplateWidth, kTemplateHeight);
    PlaceDlu(new QGroupBox(this), 9, 0, 164, 50);
    auto* text = new QLabel(CompletionText(), this);
    if (m_notSaved.isEmpty()) {
        PlaceDlu(text, 38, 25, 109, 10);
    } else {
        // Right of the skin's tick, where the one-line text starts too, and within the frame.
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        PlaceDlu(text, 38, 5, 130, 42);
    }
    m_btnOK = new BitmapButton(QStringLiteral("OK"), this);
    SetControlId(m_btnOK, IDC_BUTTON_OK);
    PlaceDlu(m_btnOK, 72, 55, 40, 14);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &CViewLog::OnOK);
}

QString CViewLog::CompletionText() const
{
    if (m_notSaved.isEmpty())
        return QStringLiteral("Process completed successfully.");
    const qsizetype count = m_notSaved.size();
    return QStringLiteral("Process completed, but %1 of the files could not be saved. "
                          "The activity log names %2.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

void CViewLog::OnInitDialog()
{
    QAction* about = AppendAboutToSystemMenu(this);
    // Every command of the window menu cleans the workspace first; About does nothing more.
    connect(about, &QAction::triggered, this, [] { CleanupWithoutViews(); });
    SetUpButton(m_btnOK, BmpPath("ok.bmp"), BmpPath("ok.bmp"), QStringLiteral("OK"));
    setWindowTitle(g_szAppTitle);
    WriteCompletionLog();
}

int CViewLog::exec()
{
    OnInitDialog();
    return CSkinnedDialog::exec();
}

// Two line ends, then the closing line; a run with files not written lists them first and
// closes with a line that does not claim success.
void CViewLog::WriteCompletionLog()
{
    WriteActivityLog(kLineEnd);
    WriteActivityLog(kLineEnd);
    if (m_notSaved.isEmpty()) {
        WriteActivityLog(kStars19 + QStringLiteral(" Repairing Completed successfully") + kStars35);
        return;
    }
    for (const QString& path : m_notSaved) {
        WriteActivityLog(QStringLiteral("Not saved:"));
        WriteActivityLog(QStringLiteral("   "));
        WriteActivityLog(path);
        WriteActivityLog(kLineEnd);
    }
    WriteActivityLog(kStars19 + QStringLiteral(" Repairing Completed with unsaved files") + kStars35);
}

void CViewLog::OnOK()
{
    CleanupWithoutViews();
    accept();
    KillOwnProcess();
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
