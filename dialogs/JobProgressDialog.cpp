/*
 * Carries a worker's progress to the widgets and sees its thread to its end. Step and percent
 * calls hold the worker until they have run. The final notice is only posted, so the thread can
 * exit and be joined.
 */
#include "dialogs/JobProgressDialog.h"

#include "app/AppState.h"
#include "dialogs/UiThreadCall.h"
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

void JobProgressDialog::SetPauseLook(bool paused)
{
    const QString text = paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    m_btnPause->setText(text);
    SetUpButton(m_btnPause, {}, BmpPath(paused ? QStringLiteral("resume.bmp") : QStringLiteral("pause.bmp")), text);
}

void JobProgressDialog::JobReturned()
{
    // Set before the post, whose event wakes the loop in WaitForWorker(); set after it, that loop
    // could sleep on.
    m_bJobReturned = true;
    PostToUiThread(this, [this] {
        if (m_bWaitingForWorker)
            return;
        repaint();
        OnJobReturned();
    });
}

void JobProgressDialog::WaitForWorker()
{
    // With no thread started, m_bJobReturned is still false and the loop below would never end.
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
