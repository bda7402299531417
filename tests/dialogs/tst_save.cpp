// The save commands and the File Saving dialog: the destination folder check, Save Current and
// Save All with their labels, bars, final wait and ends, the overwrite cases, Pause, Stop, Close
// and Escape with their questions and activity-log lines.

#include "dialogs/CFileSave.h"
#include "dialogs/CViewLog.h"
#include "dialogs/UiThreadCall.h"
#include "helpers/LogText.h"
#include "platform/LastFolders.h"
#include "tst_preview_support.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>

namespace {

enum : int { kFileName = 1018, kFileNumber = 1019, kFileCount = 1012, kFilePath = 1020, kStepLabel = 1051 };
enum : int { kCurrentBar = 1021, kOverallBar = 1032, kStop = 1022, kPause = 1023 };

const QByteArray kCompletedLine =
    "******************* Repairing Completed successfully***********************************\n";
const QByteArray kUnsavedLine =
    "******************* Repairing Completed with unsaved files***********************************\n";
const QByteArray kAbortedLine = "******************* Repairing aborted***********************************\n";

// How long the run's final wait lasted, made of its steps of 250 ms.
int FinalWaitMs(const QList<int>& sleeps)
{
    return int(sleeps.count(250)) * 250;
}

CFileSave& Saving()
{
    return *g_dlgFileSaving;
}

QProgressBar* Bar(int id)
{
    return Saving().findChild<QProgressBar*>(QString::number(id));
}

BitmapButton* SavingButton(int id)
{
    return Saving().findChild<BitmapButton*>(QString::number(id));
}

// Calls action once, from inside the worker's first report of the current file's progress:
// whatever action does happens before the job goes on.
void OnFirstProgress(std::function<void()> action)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(Bar(kCurrentBar), &QProgressBar::valueChanged, [=](int value) {
        if (value < 1)
            return;
        QObject::disconnect(*connection);
        action();
    });
}

// Answers the completion dialog once it runs: notes its text, then presses OK.
class CompletionWatcher {
public:
    CompletionWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<CViewLog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            shown = true;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                text += label->text();
            if (const auto* list = dialog->findChild<QTreeWidget*>()) {
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    notSaved += list->topLevelItem(row)->toolTip(0) + " | " + list->topLevelItem(row)->text(1);
            }
            dialog->OnOK();
        });
        m_timer.start();
    }
    bool shown = false;
    QString text;
    QStringList notSaved; // "path | reason" for each row of the list of files not saved

private:
    QTimer m_timer;
};

} // namespace

class tst_save : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooseDestination_data();
    void chooseDestination();
    void chooseDestinationThatCannotBeMade();
    void pickerStartsInLastDestinationOrHome();
    void saveCurrentWritesTheCurrentFileAndReturns();
    void saveAllOfThreeFiles();
    void saveAllWhoseLastFileIsDeclined();
    void saveAllWhoseEarlierFileIsDeclined();
    void saveAllWithAFileNotWritten_data();
    void saveAllWithAFileNotWritten();
    void saveAllOfManyFiles();
    void saveCurrentOfAFileNotWrittenNamesIt();
    void saveIntoTheSourceFolderKeepsTheSource();
    void pauseThenStopAnsweredNoStaysPaused();
    void stopAnsweredYesLogsTheAbort();
    void closeAndEscapeAsk_data();
    void closeAndEscapeAsk();
    void endingTheFinalWaitAsksNothing_data();
    void endingTheFinalWaitAsksNothing();

private:
    QString MakeDestination(const QString& name);
    QByteArray LogGrowth();
    QByteArray RunStart(const QString& what, const QString& destination) const;
    void OpenPreview();

    std::unique_ptr<PreviewTestKit> m_kit;
    std::unique_ptr<CPreview> m_preview;
    QStringList m_sources;          // a.pdf, b.pdf, c.pdf
    QList<QByteArray> m_references; // their save-mode repairs
    QString m_strBigSource;         // big enough for many check points
    qsizetype m_nLogSize = 0;
};

void tst_save::initTestCase()
{
    m_kit = std::make_unique<PreviewTestKit>();
    m_sources = m_kit->MakeSources({"a.pdf", "b.pdf", "c.pdf"}, 2);
    m_strBigSource = m_kit->Env().MakeFile("big.pdf", DamagedPdf(400));
    // What a save-mode repair of each source writes, made here once, straight through the engine.
    const QString folder = m_kit->Env().Path("references/");
    QDir().mkpath(folder);
    g_bSaveMode = 1;
    g_strDestFolder = folder.toStdString();
    for (const QString& source : std::as_const(m_sources)) {
        QCOMPARE(g_repair.RepairFile(source.toStdString()), 1);
        m_references += ReadFile(QString::fromStdString(g_strOutputPath));
    }
}

void tst_save::init()
{
    m_kit->ResetState();
    PreviewTestKit::SetFileList(m_sources);
    m_nLogSize = ReadFile(m_kit->Env().LogFile()).size();
    OpenPreview();
}

void tst_save::cleanup()
{
    QVERIFY(!Saving().isVisible());
    QCOMPARE(g_bSaveMode, 0);
    m_preview.reset();
}

// A Preview to return to; it shows nothing, which saving does not mind.
void tst_save::OpenPreview()
{
    g_strOutputPath.clear();
    m_preview = std::make_unique<CPreview>();
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    QCOMPARE(g_pPreviewDlg, m_preview.get());
}

QString tst_save::MakeDestination(const QString& name)
{
    const QString folder = m_kit->Env().Path("out/" + name);
    QDir().mkpath(folder);
    return folder;
}

// What the activity log gained since the test began, each run's time masked.
QByteArray tst_save::LogGrowth()
{
    return WithoutTimes(ReadFile(m_kit->Env().LogFile()).mid(m_nLogSize));
}

// The first line of a run, after the blank line that parts it from the runs logged before.
// The log's line for each file written into the destination, and the success's count of them.
QByteArray SavedLines(const QString& destination, const QStringList& names)
{
    QByteArray lines;
    for (const QString& name : names)
        lines += "Saved:       " + destination.toUtf8() + "/" + name.toUtf8() + "\n";
    return lines;
}

QString SavedText(const QString& destination, qsizetype count)
{
    return (count == 1 ? QStringLiteral("1 file was saved") : QStringLiteral("%1 files were saved").arg(count))
           + " into " + destination + ".";
}

QByteArray tst_save::RunStart(const QString& what, const QString& destination) const
{
    return (m_nLogSize > 0 ? "\n<time>  " : "<time>  ") + what.toUtf8() + " into " + destination.toUtf8() + "\n";
}

void tst_save::chooseDestination_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("box");
    const QString existing = QDir::tempPath();
    const QString made = MakeDestination("made") + "/new/folder";
    const QString notMade = MakeDestination("not-made") + "/new";
    const auto question = [](const QString& folder) {
        return "The folder " + folder + " does not exist.\nDo you want to create it?";
    };
    QTest::newRow("cancelled") << "" << MsgResult::Cancel << ""
                               << "";
    QTest::newRow("missing folder, made") << made << MsgResult::Yes << made + "/" << question(made);
    QTest::newRow("missing folder, not made") << notMade << MsgResult::No << "" << question(notMade);
    QTest::newRow("a file, not a folder") << m_sources.value(0) << MsgResult::Cancel << ""
                                          << "Saving path doesn't exist, select another path for saving ";
    QTest::newRow("folder gets its slash") << existing << MsgResult::Cancel << existing + "/"
                                           << "";
    QTest::newRow("root keeps its slash") << "/" << MsgResult::Cancel << "/"
                                          << "";
}

void tst_save::chooseDestination()
{
    QFETCH(QString, picked);
    QFETCH(MsgResult, answer);
    QFETCH(QString, expected);
    QFETCH(QString, box);
    if (!picked.isEmpty())
        m_kit->Picks().QueueFolder(picked);
    m_kit->Boxes().QueueAnswer(answer);

    QCOMPARE(ChooseDestination(), expected);

    QCOMPARE(m_kit->Picks().FolderRequests().size(), 1);
    QCOMPARE(m_kit->Picks().FolderRequests().first().title, QString("Select the Destination Path"));
    QCOMPARE(m_kit->Picks().FolderRequests().first().owner, static_cast<QWidget*>(m_preview.get()));
    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(boxes.first().text, box);
        QCOMPARE(boxes.first().caption, QString("Dovrel for Adobe PDF"));
        const bool question = box.endsWith('?');
        QCOMPARE(boxes.first().icon, question ? MsgIcon::Question : MsgIcon::Information);
        QCOMPARE(boxes.first().buttons, question ? MsgButtons::YesNo : MsgButtons::Ok);
    }
    QCOMPARE(QFileInfo(expected).isDir(), !expected.isEmpty());
    if (!picked.isEmpty() && expected.isEmpty() && answer == MsgResult::No)
        QVERIFY(!QFileInfo::exists(picked));
}

// A folder the system refuses to make is told with its reason, and nothing is saved.
void tst_save::chooseDestinationThatCannotBeMade()
{
    const QString wanted = m_sources[0] + "/new";
    m_kit->Picks().QueueFolder(wanted);
    m_kit->Boxes().QueueAnswer(MsgResult::Yes);

    QCOMPARE(ChooseDestination(), QString());

    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().text, "The folder " + wanted + " could not be created:\nNot a directory");
    QCOMPARE(boxes.last().icon, MsgIcon::Exclamation);
}

// The picker opens in the last destination (of this run, else the one kept from an earlier run),
// else in the home folder, and never in the folder of the sources, where nothing can be saved.
void tst_save::pickerStartsInLastDestinationOrHome()
{
    const QString home = MakeDestination("home");
    const QString last = MakeDestination("last");
    const QString sources = QFileInfo(m_sources[0]).absolutePath();
    const QByteArray savedHome = qgetenv("HOME");
    auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
    const struct {
        const char* name;
        QString destination; // the last destination, as saving keeps it
        QString kept;        // the one kept across runs
        QString home;
        QString start;
    } cases[] = {
        {"no destination yet", "", "", home, home},
        {"last destination", last + "/", "", home, last},
        {"destination of an earlier run", "", last, home, last},
        {"last destination gone", home + "/gone/", home + "/gone", home, home},
        {"last destination is the sources' folder", sources + "/", sources, home, home},
        {"home is the sources' folder too", sources + "/", sources, sources, "/"},
        {"last destination is the kernel's", "/proc/", "/sys/kernel", home, home},
    };
    for (const auto& c : cases) {
        g_strDestFolder = c.destination.toStdString();
        KeepLastFolder(LastFolder::Destination, c.kept);
        qputenv("HOME", c.home.toUtf8());
        ChooseDestination();
        QCOMPARE(m_kit->Picks().FolderRequests().last().startFolder, c.start);
    }
}

void tst_save::saveCurrentWritesTheCurrentFileAndReturns()
{
    g_pFileList->bCurrent = 0;
    g_pFileList->pNext->bCurrent = 1;
    const QString destination = MakeDestination("current");
    m_kit->Picks().QueueFolder(destination);

    SaveCurrentFile();

    QCOMPARE(QDir(destination).entryList(QDir::Files), QStringList{"b.pdf"});
    QCOMPARE(ReadFile(destination + "/b.pdf"), m_references[1]);
    QCOMPARE(TextOf(&Saving(), kFileName), m_sources[1]);
    QCOMPARE(TextOf(&Saving(), kFilePath), destination);
    QCOMPARE(TextOf(&Saving(), kFileNumber), QString(" 1 "));
    QCOMPARE(TextOf(&Saving(), kFileCount), QString(" 1 "));
    QCOMPARE(TextOf(&Saving(), kStepLabel), QString("( Step 2 / 2 )"));
    QCOMPARE(Bar(kOverallBar)->value(), 100);
    QCOMPARE(Saving().windowTitle(), QString(" Dovrel for Adobe PDF"));
    QCOMPARE(FinalWaitMs(m_kit->Sleeps()), 10000);
    QVERIFY(m_preview->isVisible());
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
    QCOMPARE(m_kit->Kills(), 0);
    QCOMPARE(LogGrowth(), RunStart("Save Current", destination) + SavedLines(destination, {"b.pdf"}) + kCompletedLine);
}

void tst_save::saveAllOfThreeFiles()
{
    const QString destination = MakeDestination("all");
    m_kit->Picks().QueueFolder(destination + "/");
    QList<int> overall;
    Bar(kOverallBar)->reset();
    connect(Bar(kOverallBar), &QProgressBar::valueChanged, this, [&](int value) { overall += value; });
    CompletionWatcher completion;

    SaveAllFiles();
    disconnect(Bar(kOverallBar), nullptr, this, nullptr);

    QCOMPARE(overall, (QList<int>{0, 33, 66, 99, 100}));
    QCOMPARE(FinalWaitMs(m_kit->Sleeps()), 10000);
    QCOMPARE(TextOf(&Saving(), kFileNumber), QString("3"));
    QCOMPARE(TextOf(&Saving(), kFileCount), QString("3"));
    QCOMPARE(TextOf(&Saving(), kFilePath), destination);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadFile(destination + "/" + QFileInfo(m_sources[i]).fileName()), m_references[i]);

    QVERIFY(completion.shown);
    QCOMPARE(completion.text, "Process completed successfully.\n" + SavedText(destination, 3));
    QCOMPARE(LogGrowth(),
             RunStart("Save All", destination) + SavedLines(destination, {"a.pdf", "b.pdf", "c.pdf"}) + kCompletedLine);
    QVERIFY(!m_preview->isVisible());
    QCOMPARE(m_kit->Kills(), 1);
}

// A declined overwrite is the user's choice, the last file's too: the run ends as a success.
void tst_save::saveAllWhoseLastFileIsDeclined()
{
    const QString destination = MakeDestination("declined");
    MainTestEnvironment::WriteBytes(destination + "/c.pdf", "keep me");
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::No);
    CompletionWatcher completion;

    SaveAllFiles();

    QCOMPARE(ReadFile(destination + "/a.pdf"), m_references[0]);
    QCOMPARE(ReadFile(destination + "/b.pdf"), m_references[1]);
    QCOMPARE(ReadFile(destination + "/c.pdf"), QByteArray("keep me"));
    QCOMPARE(m_kit->Boxes().Boxes().size(), 1);
    QCOMPARE(m_kit->Boxes().Boxes().first().text, QString("File already exist. Do you want to overwrite?"));
    QCOMPARE(completion.text, "Process completed successfully.\n" + SavedText(destination, 2));
    QCOMPARE(LogGrowth(),
             RunStart("Save All", destination) + SavedLines(destination, {"a.pdf", "b.pdf"}) + kCompletedLine);
    QCOMPARE(m_kit->Kills(), 1);
    QVERIFY(!m_preview->isVisible());
}

void tst_save::saveAllWhoseEarlierFileIsDeclined()
{
    const QString destination = MakeDestination("earlier");
    MainTestEnvironment::WriteBytes(destination + "/a.pdf", "keep me");
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::No);
    CompletionWatcher completion;

    SaveAllFiles();

    QCOMPARE(ReadFile(destination + "/a.pdf"), QByteArray("keep me"));
    QCOMPARE(completion.text, "Process completed successfully.\n" + SavedText(destination, 2));
    QCOMPARE(LogGrowth(),
             RunStart("Save All", destination) + SavedLines(destination, {"b.pdf", "c.pdf"}) + kCompletedLine);
}

void tst_save::saveAllWithAFileNotWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << false << "Source file is not opened !!: No such file or directory";
    QTest::newRow("no page") << QByteArray("just some text\n") << false
                             << " No page could be recovered from this file !! ";
    QTest::newRow("no page, last") << QByteArray("just some text\n") << true
                                   << " No page could be recovered from this file !! ";
    // The box's reason, on a line of its own there, follows the notice on the file's one line.
    QTest::newRow("key lost") << KeyLostPdf() << false
                              << "No page could be recovered from this file !!: encrypted, and the key to its "
                                 "content was lost: its pages cannot be read";
}

// A file that could not be written, or in which no page was found, is not passed over in
// silence, nothing of it is left in the destination, and wherever it stands in the list the run
// ends in the completion dialog that counts it.
void tst_save::saveAllWithAFileNotWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, last);
    QFETCH(QString, message);
    const QString failing =
        bytes.isEmpty() ? m_kit->Env().Path("files/missing.pdf") : m_kit->Env().MakeFile("notes.pdf", bytes);
    PreviewTestKit::SetFileList(last ? QStringList{m_sources[0], m_sources[2], failing}
                                     : QStringList{m_sources[0], failing, m_sources[2]});
    const QString destination = MakeDestination(QStringLiteral("failed-") + QTest::currentDataTag());
    m_kit->Picks().QueueFolder(destination);
    CompletionWatcher completion;

    SaveAllFiles();

    // A run of several files asks nothing about its failures: the completion dialog and the log
    // name the file and tell why.
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.pdf", "c.pdf"}));
    QCOMPARE(completion.text,
             "Process completed, but 1 of the files could not be saved:\n" + SavedText(destination, 2));
    QCOMPARE(completion.notSaved, QStringList{failing + " | " + message.trimmed()});
    QCOMPARE(LogGrowth(), RunStart("Save All", destination) + SavedLines(destination, {"a.pdf", "c.pdf"})
                              + "Not saved:   " + failing.toUtf8() + ": " + message.trimmed().toUtf8() + "\n"
                              + kUnsavedLine);
    QCOMPARE(m_kit->Kills(), 1);
}

// A run of one file keeps the engine's box, which now names the file; the log tells why too.
void tst_save::saveCurrentOfAFileNotWrittenNamesIt()
{
    const QString missing = m_kit->Env().Path("files/missing.pdf");
    PreviewTestKit::SetFileList({missing});
    const QString destination = MakeDestination("current-missing");
    m_kit->Picks().QueueFolder(destination);

    SaveCurrentFile();

    QCOMPARE(m_kit->Boxes().Boxes().size(), 1);
    QCOMPARE(m_kit->Boxes().Boxes().first().text,
             " Source file is not opened !! \nNo such file or directory\n\n" + missing);
    QCOMPARE(m_kit->Kills(), 0);
    QCOMPARE(LogGrowth(), RunStart("Save Current", destination) + "Not saved:   " + missing.toUtf8()
                              + ": Source file is not opened !!: No such file or directory\n" + kUnsavedLine);
}

// Counts of any size show whole, and the overall bar moves with every file saved.
void tst_save::saveAllOfManyFiles()
{
    constexpr int kFiles = 120;
    QStringList sources;
    for (int i = 1; i <= kFiles; ++i)
        sources += m_kit->Env().MakeFile(QStringLiteral("many/%1.pdf").arg(i), DamagedPdf(1));
    PreviewTestKit::SetFileList(sources);
    m_kit->Picks().QueueFolder(MakeDestination("many"));
    QList<int> overall;
    Bar(kOverallBar)->reset();
    connect(Bar(kOverallBar), &QProgressBar::valueChanged, this, [&](int value) { overall += value; });
    CompletionWatcher completion;

    SaveAllFiles();
    disconnect(Bar(kOverallBar), nullptr, this, nullptr);

    QVERIFY(completion.shown);
    QCOMPARE(TextOf(&Saving(), kFileNumber), QString::number(kFiles));
    QCOMPARE(TextOf(&Saving(), kFileCount), QString::number(kFiles));
    const auto* number = Saving().findChild<QLabel*>(QString::number(kFileNumber));
    const auto* count = Saving().findChild<QLabel*>(QString::number(kFileCount));
    QVERIFY(number->width() >= number->sizeHint().width());
    QVERIFY(count->width() >= count->sizeHint().width());
    QVERIFY(number->geometry().right() < count->x());
    // 0 at the start, then a step up at least every second file, 99 at the last file, 100 at the end.
    QCOMPARE(overall.first(), 0);
    QCOMPARE(overall.last(), 100);
    QVERIFY(overall.size() > kFiles / 2);
    QVERIFY(std::is_sorted(overall.begin(), overall.end()));
    QCOMPARE(overall[overall.size() - 2], 99);
}

void tst_save::saveIntoTheSourceFolderKeepsTheSource()
{
    const QByteArray source = ReadFile(m_sources[0]);
    m_kit->Picks().QueueFolder(FolderOf(m_sources[0]));
    m_kit->Boxes().QueueAnswer(MsgResult::Yes);

    SaveCurrentFile();

    QCOMPARE(ReadFile(m_sources[0]), source);
    // The engine may refuse the source as its own output before or after its overwrite question.
    QVERIFY(!m_kit->Boxes().Boxes().isEmpty());
    // It names the destination the system refused and why, and the source it is about.
    QCOMPARE(m_kit->Boxes().Boxes().last().text, " Destination file is not opened !! \n" + m_sources[0]
                                                     + ": it would be the source file itself\n\n" + m_sources[0]);
    // Nothing written: back to the Preview at once, without the final wait.
    QCOMPARE(FinalWaitMs(m_kit->Sleeps()), 0);
    QVERIFY(m_preview->isVisible());
}

void tst_save::pauseThenStopAnsweredNoStaysPaused()
{
    PreviewTestKit::SetFileList({m_strBigSource});
    const QString destination = MakeDestination("paused");
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::No);
    bool checked = false;
    OnFirstProgress([&] {
        SavingButton(kPause)->click();
        QTimer::singleShot(0, [&] {
            QVERIFY(WaitFor([] { return g_jobControl.JobIsWaiting(); }));
            const int held = Bar(kCurrentBar)->value();
            SavingButton(kStop)->click();
            QCOMPARE(m_kit->Boxes().Boxes().size(), 1);
            QCOMPARE(m_kit->Boxes().Boxes().first().text, QString("Saving is in Progress. Do you want to abort?"));
            QCOMPARE(m_kit->Boxes().Boxes().first().icon, MsgIcon::Question);
            QCOMPARE(SavingButton(kPause)->text(), QString("Resume"));
            QCOMPARE(SavingButton(kPause)->toolTip(), QString("Resume"));
            // The hold is still in force: the job cannot leave its check point.
            QVERIFY(g_jobControl.HoldRequested());
            QVERIFY(g_jobControl.JobIsWaiting());
            QCOMPARE(Bar(kCurrentBar)->value(), held);
            checked = true;
            SavingButton(kPause)->click();
        });
    });

    SaveCurrentFile();

    QVERIFY(checked);
    QCOMPARE(SavingButton(kPause)->text(), QString("Pause"));
    QCOMPARE(m_kit->Kills(), 0);
    QVERIFY(ReadFile(destination + "/big.pdf").contains("%%EOF"));
}

// The program ends, the job's temporary output goes with it, and the log tells of the abort.
void tst_save::stopAnsweredYesLogsTheAbort()
{
    PreviewTestKit::SetFileList({m_strBigSource});
    const QString destination = MakeDestination("stopped");
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    // The process would end here; the test lets the held job end instead.
    m_kit->onKill = [] {
        g_jobControl.RequestEnd();
        g_jobControl.LiftHold();
    };
    OnFirstProgress([] { QTimer::singleShot(0, SavingButton(kStop), &QPushButton::click); });

    SaveCurrentFile();

    QCOMPARE(m_kit->Kills(), 1);
    QCOMPARE(LogGrowth(), RunStart("Save Current", destination) + kAbortedLine);
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_save::closeAndEscapeAsk_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("question");
    QTest::newRow("close") << false << "Saving is in Process,Do you want to exit?";
    QTest::newRow("escape") << true << "Saving is in process, Do you want to exit ? ";
}

void tst_save::closeAndEscapeAsk()
{
    QFETCH(bool, escape);
    QFETCH(QString, question);
    PreviewTestKit::SetFileList({m_strBigSource});
    const QString destination = MakeDestination(escape ? "escape" : "close");
    auto ask = [escape] {
        if (escape)
            QTest::keyClick(SavingButton(kPause), Qt::Key_Escape);
        else
            Saving().close();
    };

    // No: the run goes on and saves the file.
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::No);
    OnFirstProgress([&] { QTimer::singleShot(0, ask); });
    SaveCurrentFile();
    QCOMPARE(m_kit->Kills(), 0);
    QVERIFY(ReadFile(destination + "/big.pdf").contains("%%EOF"));
    const QByteArray completedRun =
        RunStart("Save Current", destination) + SavedLines(destination, {"big.pdf"}) + kCompletedLine;
    QCOMPARE(LogGrowth(), completedRun);

    // Yes: the aborted line, and the end of the program.
    QFile::remove(destination + "/big.pdf");
    m_kit->Picks().QueueFolder(destination);
    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    m_kit->onKill = [] {
        g_jobControl.RequestEnd();
        g_jobControl.LiftHold();
    };
    OnFirstProgress([&] { QTimer::singleShot(0, ask); });
    SaveCurrentFile();
    QCOMPARE(m_kit->Kills(), 1);
    QCOMPARE(LogGrowth(), completedRun + "\n<time>  Save Current into " + destination.toUtf8() + "\n" + kAbortedLine);

    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), 2);
    for (const ScriptedMessageBoxes::Box& box : boxes) {
        QCOMPARE(box.text, question);
        QCOMPARE(box.caption, QString("Dovrel for Adobe PDF"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
    }
}

void tst_save::endingTheFinalWaitAsksNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stop") << "stop";
    QTest::newRow("close") << "close";
    QTest::newRow("escape") << "escape";
}

// Once the file is saved, Stop, Close and Escape end the final wait at its first step, asking
// nothing: the dialog returns to the Preview, and the log tells of a completed run.
void tst_save::endingTheFinalWaitAsksNothing()
{
    QFETCH(QString, how);
    const QString destination = MakeDestination("wait-" + how);
    m_kit->Picks().QueueFolder(destination);
    std::atomic<bool> acted{false};
    m_kit->onSleep = [&](int) {
        if (acted.exchange(true))
            return;
        // On the worker, in the wait: the user acts before it goes on.
        RunOnUiThread(&Saving(), [how] {
            if (how == "stop")
                SavingButton(kStop)->click();
            else if (how == "close")
                Saving().close();
            else
                QTest::keyClick(SavingButton(kPause), Qt::Key_Escape);
        });
    };

    SaveCurrentFile();

    QVERIFY(acted);
    QCOMPARE(FinalWaitMs(m_kit->Sleeps()), 250);
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
    QCOMPARE(m_kit->Kills(), 0);
    QVERIFY(m_preview->isVisible());
    QCOMPARE(ReadFile(destination + "/a.pdf"), m_references[0]);
    QCOMPARE(LogGrowth(), RunStart("Save Current", destination) + SavedLines(destination, {"a.pdf"}) + kCompletedLine);
}

QTEST_MAIN(tst_save)
#include "tst_save.moc"
