// The Analysis dialog: its end codes, Pause/Resume, Stop, Cancel, Escape and F1, and the engine's
// boxes shown on the user-interface thread.

#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/GuiEngineHost.h"
#include "platform/Process.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/Shell.h"
#include "skin/BitmapButton.h"
#include "tst_main_support.h"

#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

namespace {

// The GUI's host with a clock that moves one second per job, so every job gets a workspace
// folder of its own and a test can tell in advance where the next job writes.
class SteppingClockHost final : public EngineHost {
public:
    // Boxes and the temporary folder are the GUI host's own; only the time is made up here.
    void ShowMessage(const std::string& text) override { m_gui.ShowMessage(text); }
    bool AskYesNo(const std::string& text) override { return m_gui.AskYesNo(text); }
    std::string TempFolder() override { return m_gui.TempFolder(); }
    // Each call uses up one second, while NextFolderName() reads the same counter without moving
    // it. A name is therefore right only until the next call, and a test has to ask for it before
    // it runs the job.
    std::tm LocalTime() override { return TimeOf(m_nNextJob++); }

    // Workspace folder name of the next job: hour-minute-second-day-month-year.
    QString NextFolderName() const
    {
        // Numbers are written without leading zeros: counter 0 gives "9-0-0-3-3-2012", counter 61
        // gives "9-1-1-3-3-2012".
        const std::tm t = TimeOf(m_nNextJob);
        return QStringLiteral("%1-%2-%3-%4-%5-%6")
            .arg(t.tm_hour)
            .arg(t.tm_min)
            .arg(t.tm_sec)
            .arg(t.tm_mday)
            .arg(t.tm_mon + 1)
            .arg(t.tm_year + 1900);
    }

private:
    static std::tm TimeOf(int job)
    {
        // Starts from zeros, so the fields not set below have a fixed value. Minutes and seconds
        // both come from the counter: 75 gives 9:01:15. The minute stays in its range up to 3599.
        std::tm t{};
        t.tm_hour = 9;
        t.tm_min = job / 60;
        t.tm_sec = job % 60;
        t.tm_mday = 3;
        t.tm_mon = 2;
        t.tm_year = 112;
        return t;
    }

    GuiEngineHost m_gui;
    // Lives as long as the host, so the count runs on from one test function to the next and no
    // time comes twice.
    int m_nNextJob = 0;
};

// Records every box with the thread that showed it; answers OK.
class ThreadRecordingBoxes final : public MessageBoxService {
public:
    // In force from construction to destruction. The destructor leaves no service set; it does not
    // put an earlier one back.
    ThreadRecordingBoxes() { SetMessageBoxService(this); }
    ~ThreadRecordingBoxes() override { SetMessageBoxService(nullptr); }

    MsgResult Show(QWidget*, const QString& text, const QString& caption, MsgIcon icon, MsgButtons) override
    {
        texts += text;
        captions += caption;
        icons += icon;
        // The thread is taken inside the call itself, so it is the one the box would really have
        // been shown on.
        threads += QThread::currentThread();
        return MsgResult::Ok;
    }

    // The four lists grow together: the entries at one index belong to the same box.
    QStringList texts;
    QStringList captions;
    QList<MsgIcon> icons;
    QList<QThread*> threads;
};

// Set in the environment of the child process only; the two escapeAnsweredYes tests tell by it
// which of them has to run.
const char* const kChildVariable = "DOVREL_ANALYSIS_ESCAPE_CHILD";

BitmapButton* Pause()
{
    return g_dlgAnalysis->findChild<BitmapButton*>("1027");
}
BitmapButton* Stop()
{
    return g_dlgAnalysis->findChild<BitmapButton*>("1026");
}
QProgressBar* Progress()
{
    return g_dlgAnalysis->findChild<QProgressBar*>("1024");
}
QString StepText()
{
    return g_dlgAnalysis->findChild<QLabel*>("1050")->text();
}

// Runs the dialog; onProgress sees every progress value on the user-interface thread while the
// worker waits in its progress call, so what it does happens before the job goes on.
int RunAnalysis(const std::function<void(int)>& onProgress = {})
{
    // Stays unconnected when there is no callback; disconnecting it below then does nothing.
    QMetaObject::Connection connection;
    if (onProgress)
        connection = QObject::connect(Progress(), &QProgressBar::valueChanged, onProgress);
    const int endCode = g_dlgAnalysis->exec();
    // The same dialog serves the next run too, and the callbacks refer to local variables of the
    // test, so none may stay connected after this returns.
    QObject::disconnect(connection);
    return endCode;
}

// Calls action once, for the first progress value the job reports after `when` holds.
std::function<void(int)> Once(std::function<bool()> when, std::function<void()> action)
{
    // Shared because std::function copies the lambda: every copy has to see the same flag. Values
    // 0, 1, 2 with an always true condition run the action at 1 only: 0 is below the limit, and 2
    // finds the flag set.
    auto done = std::make_shared<bool>(false);
    return [=](int value) {
        if (*done || value < 1 || !when())
            return;
        *done = true;
        // The flag is already set here, so a progress value that arrives while the action runs
        // does not start it again.
        action();
    };
}

bool Always()
{
    return true;
}
bool InStep2()
{
    // The blanks around the text are part of the label and have to match.
    return StepText() == " Step 2 / 2 ";
}

} // namespace

class tst_analysis : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase() once before the tests, init() and
    // cleanup() around each test function, and around each row of one with data.
    void initTestCase();
    void init();
    void cleanup();

    void repairedFileEndsWithOk();
    void refusedOverwriteEndsWithCancel();
    void engineBoxIsShownOnUserInterfaceThread();
    void noPageEndsWithCancel_data();
    void noPageEndsWithCancel();
    void pauseHoldsJobUntilResume();
    void stopAnsweredNoWhilePausedStaysPaused();
    void stopAnsweredYesEndsWithOkAndNextShowingStartsFresh();
    void closeCommandAsksTheStopQuestion();
    void f1ShowsNothing();
    void escapeAnsweredNoLetsJobGoOn();
    void escapeAnsweredYesEndsProcess();
    // A slot like the others, so that its name can be given on the command line; in an ordinary
    // run it skips itself.
    void escapeAnsweredYesChild();

private:
    std::unique_ptr<MainTestEnvironment> m_env;
    SteppingClockHost m_host;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    QString m_strSource;
    QStringList m_shellCalls;
};

void tst_analysis::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
    g_pEngineHost = &m_host;
    m_strSource = m_env->MakeFile("damaged.pdf", DamagedPdf(400));
    // Notes what would be opened and reports success, so a test can check that nothing was.
    SetShellOpenFunction([this](const QString& file, const QString&) {
        m_shellCalls += file;
        return true;
    });
}

void tst_analysis::init()
{
    // Made anew for each test, so an answer that one test queued but did not use cannot answer a
    // box in the next.
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_shellCalls.clear();
    // Set again each time, because some tests put another file in the list.
    SetSingleFileList(m_strSource);
}

void tst_analysis::cleanup()
{
    // Already empty after the tests that use ThreadRecordingBoxes, which does no harm.
    m_boxes.reset();
    QVERIFY(!g_dlgAnalysis->isVisible());
}

void tst_analysis::repairedFileEndsWithOk()
{
    QCOMPARE(RunAnalysis(), int(QDialog::Accepted));
    QCOMPARE(g_bRepairDone, 1);
    // The size of a missing file is 0, so this also checks that the file is there.
    QVERIFY(QFileInfo(QString::fromStdString(g_strOutputPath)).size() > 0);
    QCOMPARE(StepText(), QString(" Step 2 / 2 "));
    QCOMPARE(g_dlgAnalysis->windowTitle(), QString(" Dovrel for Adobe PDF"));
    QVERIFY(m_boxes->Boxes().isEmpty());
}

void tst_analysis::refusedOverwriteEndsWithCancel()
{
    // Asked before the run, which moves the clock on. The file put there has the source's name, so
    // the job meets it where it wants to write.
    const QString folder = m_env->TempFolder() + "/" + m_host.NextFolderName();
    QDir().mkpath(folder);
    MainTestEnvironment::WriteBytes(folder + "/damaged.pdf", "keep me");
    m_boxes->QueueAnswer(MsgResult::No);

    QCOMPARE(RunAnalysis(), int(QDialog::Rejected));

    QCOMPARE(g_bRepairDone, 0);
    QCOMPARE(MainTestEnvironment::ReadBytes(folder + "/damaged.pdf"), QByteArray("keep me"));
    QCOMPARE(m_boxes->Boxes().size(), 1);
    const ScriptedMessageBoxes::Box box = m_boxes->Boxes().first();
    QCOMPARE(box.text, QString("File already exist. Do you want to overwrite?"));
    QCOMPARE(box.caption, QString("Dovrel for Adobe PDF"));
    QCOMPARE(box.icon, MsgIcon::Question);
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QCOMPARE(box.owner, static_cast<QWidget*>(&*g_dlgAnalysis));
}

void tst_analysis::engineBoxIsShownOnUserInterfaceThread()
{
    // Removed before the recording boxes install themselves, so that its end cannot come between
    // them and the run.
    m_boxes.reset();
    ThreadRecordingBoxes boxes;
    SetSingleFileList(m_env->Path("files/missing.pdf"));

    QCOMPARE(RunAnalysis(), int(QDialog::Rejected));

    // Comparing the whole list also proves that exactly one box came; a mismatch leaves the test
    // here, so first() below has an entry to return.
    QCOMPARE(boxes.texts, QStringList{" Source file is not opened !! \nNo such file or directory\n\n"
                                      + m_env->Path("files/missing.pdf")});
    QCOMPARE(boxes.captions, QStringList{"Dovrel for Adobe PDF"});
    QCOMPARE(boxes.icons.first(), MsgIcon::Exclamation);
    QCOMPARE(boxes.threads.first(), qApp->thread());
}

void tst_analysis::noPageEndsWithCancel_data()
{
    // The texts are what the engine says before the path; the test itself appends an empty line
    // and the path of the file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("no page") << QByteArray("just some text\n") << " No page could be recovered from this file !! ";
    QTest::newRow("key lost") << KeyLostPdf()
                              << " No page could be recovered from this file !! \nencrypted, and the key to its "
                                 "content was lost: its pages cannot be read";
}

// A file in which no page is found, or none can be read, gives no preview: the engine's plain
// box says why, Cancel, and no workspace folder is left.
void tst_analysis::noPageEndsWithCancel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    m_boxes.reset();
    ThreadRecordingBoxes boxes;
    SetSingleFileList(m_env->MakeFile("notes.pdf", bytes));
    const QString folder = m_env->TempFolder() + "/" + m_host.NextFolderName();

    QCOMPARE(RunAnalysis(), int(QDialog::Rejected));

    QCOMPARE(g_bRepairDone, 0);
    QCOMPARE(boxes.texts, QStringList{text + "\n\n" + m_env->Path("files/notes.pdf")});
    QCOMPARE(boxes.captions, QStringList{"Dovrel for Adobe PDF"});
    QCOMPARE(boxes.icons.first(), MsgIcon::Exclamation);
    // The clock gives this job a name no earlier job had, so a folder found here could only be its
    // own.
    QVERIFY(!QDir(folder).exists());
}

void tst_analysis::pauseHoldsJobUntilResume()
{
    // A failed check inside the lambda leaves only the lambda, and the timer might not fire at
    // all; this flag shows that the checks ran to their end.
    bool checked = false;
    const int endCode = RunAnalysis(Once(Always, [&] {
        // Inside the worker's progress call: the hold is in force before the job goes on.
        Pause()->click();
        // Put off to the event loop, because the worker is still inside its progress call here: it
        // can reach its hold only after this callback has returned.
        QTimer::singleShot(0, [&] {
            // Lets the job go on when a check below fails and returns early; a job still held
            // would keep exec() from ever returning.
            auto resume = qScopeGuard([] {
                if (g_dlgAnalysis->Paused())
                    Pause()->click();
            });
            QCOMPARE(Pause()->text(), QString("Resume"));
            QCOMPARE(Pause()->toolTip(), QString("Resume"));
            QTRY_VERIFY(g_jobControl.JobIsWaiting());
            // A job that was not really held could move the bar during the wait that follows.
            const int held = Progress()->value();
            QTest::qWait(50);
            QCOMPARE(Progress()->value(), held);
            QVERIFY(g_dlgAnalysis->isVisible());
            resume.dismiss();
            Pause()->click();
            QCOMPARE(Pause()->text(), QString("Pause"));
            QVERIFY(!g_dlgAnalysis->Paused());
            checked = true;
        });
    }));
    QVERIFY(checked);
    QCOMPARE(endCode, int(QDialog::Accepted));
    QCOMPARE(g_bRepairDone, 1);
}

void tst_analysis::stopAnsweredNoWhilePausedStaysPaused()
{
    m_boxes->QueueAnswer(MsgResult::No);
    bool checked = false;
    const int endCode = RunAnalysis(Once(Always, [&] {
        Pause()->click();
        QTimer::singleShot(0, [&] {
            // Not dismissed in this test: it is what resumes the job once the checks are done, so
            // the run can end with OK.
            auto resume = qScopeGuard([] {
                if (g_dlgAnalysis->Paused())
                    Pause()->click();
            });
            Stop()->click();
            QCOMPARE(m_boxes->Boxes().size(), 1);
            QCOMPARE(m_boxes->Boxes().first().text, QString("Do you want to stop the analysis process?"));
            QCOMPARE(m_boxes->Boxes().first().owner, static_cast<QWidget*>(&*g_dlgAnalysis));
            // Answering No must leave the earlier pause in force, both on the button and in the
            // job.
            QCOMPARE(Pause()->text(), QString("Resume"));
            QTRY_VERIFY(g_jobControl.JobIsWaiting());
            QVERIFY(g_dlgAnalysis->isVisible());
            checked = true;
        });
    }));
    QVERIFY(checked);
    QCOMPARE(endCode, int(QDialog::Accepted));
    QCOMPARE(g_bRepairDone, 1);
}

void tst_analysis::stopAnsweredYesEndsWithOkAndNextShowingStartsFresh()
{
    m_boxes->QueueAnswer(MsgResult::Yes);
    const int endCode = RunAnalysis(Once(InStep2, [] {
        // Held first, so that the job cannot finish before the click on Stop, which waits for the
        // event loop, is handled.
        Pause()->click();
        QTimer::singleShot(0, Stop(), &QPushButton::click);
    }));
    QCOMPARE(endCode, int(QDialog::Accepted));
    // A stopped run ends with the same code as a finished one; only this flag tells them apart.
    QCOMPARE(g_bRepairDone, 0);
    // The stopped job leaves nothing in its workspace folder, not even its temporary file.
    const QFileInfo stopped(QString::fromStdString(g_strOutputPath));
    QVERIFY(!stopped.exists());
    // Holds for an empty folder as well as for one that is gone, since both list no files.
    QCOMPARE(stopped.dir().entryList(QDir::Files | QDir::Hidden), QStringList{});

    QString pauseTextWhileRunning;
    // The first run ended while paused. The text is read during the second run, to show that the
    // dialog does not open still saying "Resume".
    const int secondEndCode = RunAnalysis(Once(Always, [&] { pauseTextWhileRunning = Pause()->text(); }));
    QCOMPARE(secondEndCode, int(QDialog::Accepted));
    QCOMPARE(pauseTextWhileRunning, QString("Pause"));
    QCOMPARE(g_bRepairDone, 1);
    QVERIFY(MainTestEnvironment::ReadBytes(QString::fromStdString(g_strOutputPath)).contains("%%EOF"));
}

void tst_analysis::closeCommandAsksTheStopQuestion()
{
    m_boxes->QueueAnswer(MsgResult::No);
    // The close is posted, so the question comes up after the progress callback has returned.
    // Answered No, the job runs to its normal end.
    const int endCode = RunAnalysis(Once(Always, [] { QTimer::singleShot(0, &*g_dlgAnalysis, &QWidget::close); }));
    QCOMPARE(endCode, int(QDialog::Accepted));
    QCOMPARE(m_boxes->Boxes().size(), 1);
    QCOMPARE(m_boxes->Boxes().first().text, QString("Do you want to stop the analysis process?"));
    QCOMPARE(g_bRepairDone, 1);
}

void tst_analysis::f1ShowsNothing()
{
    bool pressed = false;
    const int endCode = RunAnalysis(Once(Always, [&] {
        QTest::keyClick(Pause(), Qt::Key_F1);
        pressed = true;
    }));
    QVERIFY(pressed);
    QCOMPARE(endCode, int(QDialog::Accepted));
    QVERIFY(m_boxes->Boxes().isEmpty());
    // Help could also come as a file opened through the shell, so that way is checked besides the
    // boxes.
    QVERIFY(m_shellCalls.isEmpty());
}

void tst_analysis::escapeAnsweredNoLetsJobGoOn()
{
    bool killed = false;
    SetKillOwnProcessHook([&] { killed = true; });
    m_boxes->QueueAnswer(MsgResult::No);
    const int endCode =
        RunAnalysis(Once(Always, [] { QTimer::singleShot(0, [] { QTest::keyClick(Pause(), Qt::Key_Escape); }); }));
    // Cleared before the checks, which may leave the test early: the hook refers to a local
    // variable.
    SetKillOwnProcessHook({});
    QCOMPARE(endCode, int(QDialog::Accepted));
    QVERIFY(!killed);
    QCOMPARE(m_boxes->Boxes().size(), 1);
    const ScriptedMessageBoxes::Box box = m_boxes->Boxes().first();
    QCOMPARE(box.text, QString("Do you want to exit ? "));
    QCOMPARE(box.caption, QString("Dovrel for Adobe PDF"));
    QCOMPARE(box.icon, MsgIcon::Question);
}

// The process must really end, so the Yes answer runs in a child process of this test.
void tst_analysis::escapeAnsweredYesEndsProcess()
{
    // Keeps a child process from starting children of its own.
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("runs in the parent only");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    // The child ends its process at once, as the program does, while the job's threads are still
    // there, some finished and not yet joined: a thread sanitizer would report those as leaked.
    if (environment.contains("TSAN_OPTIONS"))
        environment.insert("TSAN_OPTIONS", environment.value("TSAN_OPTIONS") + ":report_thread_leaks=0");
    // A temporary folder for the child alone, so that whatever is found in it afterwards was left
    // by the child.
    const QString childRoot = m_env->Path("child");
    QDir().mkpath(childRoot);
    environment.insert("TMPDIR", childRoot);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"escapeAnsweredYesChild"});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // A child that lived on past Escape would reach its QFAIL and end with another code.
    QCOMPARE(child.exitCode(), 0);

    // The process ended at once and took the job's unfinished output and its workspace folder
    // with it: the child's temporary folder is empty, and its source is the only damaged.pdf.
    QStringList entries;
    QDirIterator it(childRoot, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The root is cut off each path, since it may itself lie below a "/tmp/" and would then match
    // the filter that follows.
    while (it.hasNext())
        entries += it.next().mid(childRoot.size());
    // Matches what lies inside a folder named tmp, not the folder itself: an entry ending in
    // "/tmp" may remain, "/tmp/x" may not.
    QVERIFY2(entries.filter("/tmp/").isEmpty(), qPrintable(entries.join(' ')));
    // Matches the name anywhere in the path, so a leftover with something added to "damaged.pdf"
    // would be counted too.
    const QStringList outputs = entries.filter("damaged.pdf");
    QCOMPARE(outputs.size(), 1);
    QVERIFY(outputs.first().endsWith("/files/damaged.pdf"));
}

void tst_analysis::escapeAnsweredYesChild()
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("runs as the child of escapeAnsweredYesEndsProcess");
    m_boxes->QueueAnswer(MsgResult::Yes);
    // Waits for the second step, so that the process ends in the middle of a job. With Yes queued,
    // exec() is not expected to return, and the line below is reached only if it does.
    RunAnalysis(Once(InStep2, [] { QTimer::singleShot(0, [] { QTest::keyClick(Pause(), Qt::Key_Escape); }); }));
    QFAIL("the process should have ended");
}

// Hands the command line to Qt Test, which is how the child process runs just the one function
// named to it.
QTEST_MAIN(tst_analysis)
#include "tst_analysis.moc"
