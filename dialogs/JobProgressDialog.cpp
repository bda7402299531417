/*
 * Carries a worker's progress to the widgets and turns the job's return into a queued
 * OnJobReturned(). JobReturned() raises m_bFinished; a paint or the posted call, whichever comes
 * first, takes it down in ActOnReturnedJob() and queues the end. A pause and a question share one
 * hold on g_jobControl, so each checks for the other before lifting it.
 */
#include "dialogs/JobProgressDialog.h"

#include "app/AppState.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/UiThreadCall.h"
#include "platform/MessageBoxes.h"
#include "skin/BitmapButton.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>

void JobProgressDialog::BeginStep(const std::string& label)
{
    const QString text = QString::fromStdString(label);
    RunOnUiThread(this, [this, text] {
        m_barStep->setValue(0);
        update();
        m_lblStep->setText(text);
    });
}

void JobProgressDialog::SetPercent(int n)
{
    RunOnUiThread(this, [this, n] { m_barStep->setValue(n); });
}

void JobProgressDialog::BeginRun()
{
    g_jobControl.Reset();
    m_bPaused = false;
    ShowPaused(false);
}

void JobProgressDialog::OnPauseResume()
{
    if (!m_bPaused) {
        g_jobControl.RequestHold();
        m_bPaused = true;
    } else {
        // Resumed under an open question, the job stays held; a No then lifts the hold, as
        // m_bPaused is false by that time.
        if (!m_bQuestionUp)
            g_jobControl.LiftHold();
        m_bPaused = false;
    }
    ShowPaused(m_bPaused);
}

// The Pause button's caption, picture and tooltip, "Resume" while paused, and the state label.
void JobProgressDialog::ShowPaused(bool paused)
{
    const QString text = paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    m_btnPause->setText(text);
    SetUpButton(m_btnPause, {}, BmpPath(paused ? QStringLiteral("resume.bmp") : QStringLiteral("pause.bmp")), text);
    if (m_lblState)
        m_lblState->setText(paused ? m_strPaused : m_strRunning);
}

void JobProgressDialog::SetStateTexts(QLabel* label, const QString& running, const QString& paused)
{
    m_lblState = label;
    m_strRunning = running;
    m_strPaused = paused;
    label->setText(m_bPaused ? paused : running);
}

bool JobProgressDialog::AskWhileHeld(const QString& question)
{
    g_jobControl.RequestHold();
    m_bQuestionUp = true;
    const MsgResult answer = MessageBoxes().Show(this, question, g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo);
    m_bQuestionUp = false;
    const bool yes = answer == MsgResult::Yes;
    // After Yes the hold stays; EndJob() lifts it.
    if (!yes && !m_bPaused)
        g_jobControl.LiftHold();
    return yes;
}

void JobProgressDialog::JobReturned()
{
    m_bFinished = 1;
    m_bJobReturned = true;
    // Posted after m_bJobReturned is set, so the event also wakes the loop in WaitForWorker(),
    // which then sees the flag.
    PostToUiThread(this, [this] {
        if (m_bWaitingForWorker)
            return;
        // A window that paints here acts inside repaint(), and the next call finds m_bFinished at
        // 0.
        repaint();
        ActOnReturnedJob();
    });
}

void JobProgressDialog::EndWithoutWorker()
{
    m_bFinished = 1;
    QMetaObject::invokeMethod(this, &JobProgressDialog::ActOnReturnedJob, Qt::QueuedConnection);
}

void JobProgressDialog::paintEvent(QPaintEvent* event)
{
    CSkinnedDialog::paintEvent(event);
    ActOnReturnedJob();
}

void JobProgressDialog::ActOnReturnedJob()
{
    // The wait is tested first, so a paint during it leaves m_bFinished set; exchange(0) lets one
    // caller through.
    if (m_bWaitingForWorker || !m_bFinished.exchange(0))
        return;
    // Right after: a window must not go away, nor a box open, while it is being painted.
    QMetaObject::invokeMethod(this, &JobProgressDialog::OnJobReturned, Qt::QueuedConnection);
}

void JobProgressDialog::WaitForWorker()
{
    if (!m_worker.joinable())
        return;
    m_bWaitingForWorker = true;
    while (!m_bJobReturned)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    m_bWaitingForWorker = false;
    m_worker.join();
}

void JobProgressDialog::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void JobProgressDialog::EndJob()
{
    // Requested before the hold is lifted, so a held job meets the end request when it goes on.
    g_jobControl.RequestEnd();
    g_jobControl.LiftHold();
    WaitForWorker();
    // The call JobReturned() posted may still be queued; it then finds nothing to act on.
    m_bFinished = 0;
}
