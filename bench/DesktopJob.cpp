#include "DesktopJob.h"

#include "ChildRun.h"
#include "app/AppState.h"
#include "dialogs/AppIcon.h"
#include "dialogs/CFileSave.h"
#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/GuiEngineHost.h"
#include "dialogs/SaveWorkflow.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/ScriptedPickers.h"
#include "platform/Sleep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <cstdio>

namespace {

// Counts what reaches a progress bar: its changes of value and its paints.
class ProgressWatch final : public QObject {
public:
    ProgressWatch(QProgressBar* bar, DialogFigures& figures) : m_counts(figures)
    {
        bar->installEventFilter(this);
        connect(bar, &QProgressBar::valueChanged, this, [this] { ++m_counts.values; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts.paints;
        return QObject::eventFilter(watched, event);
    }

private:
    DialogFigures& m_counts;
};

// The set-up of the program's start that the dialogs rely on: its pictures from the build tree's
// application folder, the program icon on every window and the engine's host.
void SetUpLikeTheProgram()
{
    g_strAppFolder = QStringLiteral(DOVREL_BENCH_APP_FOLDER);
    QApplication::setWindowIcon(LoadAppIcon());
    InstallGuiEngineHost();
    // The save run waits 10 s with the full bar before it closes: not the repair's time.
    SetSleepFunction([](int) {});
}

QProgressBar* JobBar(DesktopMode mode)
{
    return mode == DesktopMode::Analysis ? g_dlgAnalysis->findChild<QProgressBar*>(QStringLiteral("1024"))
                                         : g_dlgFileSaving->findChild<QProgressBar*>(QStringLiteral("1021"));
}

// Runs the command that starts the job, as the user's click does; true when it wrote its output.
bool RunCommand(DesktopMode mode, const QString& folder)
{
    if (mode == DesktopMode::Analysis)
        return g_dlgAnalysis->exec() == QDialog::Accepted && g_bRepairDone == 1;
    ScriptedPickers pickers;
    pickers.QueueFolder(folder);
    SaveCurrentFile();
    return g_bRepairDone == 1;
}

} // namespace

int RunDesktopJob(DesktopMode mode, const std::string& source, const std::string& folder, DialogFigures& dialog)
{
    // The workspace goes under the temporary folder.
    if (mode == DesktopMode::Analysis)
        qputenv("TMPDIR", QByteArray::fromStdString(folder));
    // Windows on the X display, as the program puts them, unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "dovrel-bench-desktop";
    char* argv[] = {name, nullptr};
    // Never destroyed: like the program, the process ends without tearing its windows down.
    new QApplication(argc, argv);
    SetUpLikeTheProgram();
    ScriptedMessageBoxes boxes; // a box would wait for a user: answered at once, and reported

    ReleaseFileList();
    g_pFileList = new FileNode{QString::fromStdString(source), 1, nullptr};
    g_nFileCount = 1;

    ProgressWatch watch(JobBar(mode), dialog);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = OwnCpuSeconds();
    const bool written = RunCommand(mode, QString::fromStdString(folder));
    dialog.cpuSeconds = OwnCpuSeconds() - cpuBefore;
    dialog.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    for (const ScriptedMessageBoxes::Box& box : boxes.Boxes())
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
    return written ? 0 : 1;
}
