// Repair: the shared file list, its lines in the activity log, the Analysis run of the first file
// and the Preview.

#include "dialogs/CTarnwickDlg.h"

#include "app/AppState.h"
#include "app/RunLog.h"
#include "app/WorkspaceCleanup.h"
#include "dialogs/CPreview.h"
#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "platform/FileOps.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// The longest the main window waits to be drawn before the Preview goes: a window manager on a
// busy machine can take seconds to put it on the screen, and one that never does costs this once.
constexpr int kDrawnWaitMs = 10000;

// Calls back when the window comes on the screen, just before it is drawn there.
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWindow* window, std::function<void()> exposed) : m_window(window), m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_exposed();
        return false;
    }

private:
    QWindow* m_window;
    std::function<void()> m_exposed;
};

} // namespace

void CTarnwickDlg::OnRepair()
{
    RepairFrom(QString());
}

void CTarnwickDlg::RepairFrom(const QString& firstShown)
{
    LeaveOutVanishedFiles();
    BuildFileList(firstShown);
    if (!g_pFileList) {
        Inform(QStringLiteral("No file selected, Kindly select a file."));
        return;
    }
    const int endCode = g_dlgAnalysis->exec();
    if (g_bRepairDone == 0) {
        show();
        return;
    }
    if (endCode == QDialog::Accepted)
        RunPreview();
}

// Starts a new shared file list from the rows, that file current (the first when it is not
// listed), and logs the run's first line and one numbered line per row. The list of the last
// Repair is freed: nothing may still point into it.
void CTarnwickDlg::BuildFileList(const QString& current)
{
    const QStringList paths = ListedFiles();
    const qsizetype currentIndex = qMax<qsizetype>(0, paths.indexOf(current));
    ReleaseFileList();
    g_nFileCount = static_cast<int>(paths.size());
    if (g_nFileCount > 0)
        LogRunStart(g_nFileCount == 1 ? QStringLiteral("Repair of 1 file")
                                      : QStringLiteral("Repair of %1 files").arg(g_nFileCount));
    FileNode** tail = &g_pFileList;
    for (int k = 1; k <= paths.size(); ++k) {
        g_pNewFileNode = new FileNode{paths[k - 1], k - 1 == currentIndex ? 1 : 0, nullptr};
        *tail = g_pNewFileNode;
        tail = &g_pNewFileNode->pNext;
        LogFileLine(QString::number(k) + QStringLiteral("-   "), paths[k - 1]);
    }
}

void CTarnwickDlg::RunPreview()
{
    // Steps aside for the Preview, which opens where the user left this window and as large; its
    // own run goes on, so the user comes back to it, in the same place (a window manager would
    // place a window shown again as it likes).
    const QRect place = geometry();
    HideKeepingRun();
    {
        // The viewers go with the window, so the copies they showed are let go before the cleanup.
        CPreview preview;
        preview.setGeometry(place);
        connect(&preview, &CPreview::ReturningToMainWindow, this, [this, place] { ShowInPlace(place); });
        preview.exec();
    }
    // The Preview's Back has shown this window already; any other ending has not.
    if (!isVisible())
        ShowInPlace(place);
    // The cleanup pauses for the viewers to let go: this window is on the screen meanwhile.
    CleanupWorkspace(CleanupForm::Repair);
}

// Shown and drawn before the Preview goes, so that the screen never stands without a window of
// the program while the workspace is cleaned.
void CTarnwickDlg::ShowInPlace(const QRect& place)
{
    setGeometry(place);
    show();
    raise();
    QEventLoop drawn;
    ExposureWatch watch(windowHandle(), [&drawn] { drawn.quit(); });
    // A window manager that keeps the window off the screen would never let it be drawn.
    QTimer::singleShot(kDrawnWaitMs, &drawn, &QEventLoop::quit);
    if (!windowHandle()->isExposed())
        drawn.exec();
}
