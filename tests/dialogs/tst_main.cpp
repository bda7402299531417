// The main window: the file list and its messages, Repair with its log lines and pre-check, the
// hand-over to the Analysis dialog and the Preview, and the ways out.

#include "dialogs/CAboutDlg.h"
#include "dialogs/CPreview.h"
#include "dialogs/CTarnwickDlg.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/GuiEngineHost.h"
#include "helpers/LogText.h"
#include "platform/Process.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/ScriptedPickers.h"
#include "platform/Shell.h"
#include "skin/BitmapButton.h"
#include "tst_main_support.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Four distinct colours, one per clearing-button bitmap, so that a single pixel read back from a
// button tells which of its pictures is in use.
const QRgb kActiveSelected = qRgb(200, 0, 0);
const QRgb kInactiveSelected = qRgb(90, 90, 90);
const QRgb kActiveAll = qRgb(0, 150, 0);
const QRgb kInactiveAll = qRgb(60, 60, 160);

// A box service that lets a test look at the window while the question is up.
class ProbingBoxes final : public MessageBoxService {
public:
    // The constructor puts this object in as the message box service and the destructor sets the
    // service to null, so the object must outlive every question it is to answer. While it lives,
    // Show() ignores what is asked and returns whatever the callback gives; the callback runs at
    // the very moment the question would be on the screen.
    explicit ProbingBoxes(std::function<MsgResult()> answer) : m_answer(std::move(answer))
    {
        SetMessageBoxService(this);
    }
    ~ProbingBoxes() override { SetMessageBoxService(nullptr); }
    MsgResult Show(QWidget*, const QString&, const QString&, MsgIcon, MsgButtons) override { return m_answer(); }

private:
    std::function<MsgResult()> m_answer;
};

// Reads the top left pixel, which stands for the whole picture because the test bitmaps are made
// from one colour each. The alpha bits are forced on so that the value compares equal to a qRgb()
// constant whatever the image format. A null picture gives 0, which equals none of the opaque
// constants, so a missing picture fails the comparison.
QRgb Colour(const QImage& picture)
{
    return picture.isNull() ? 0 : picture.pixel(0, 0) | 0xff000000;
}

// Calls action with the first modal window of type T that comes up while the returned watcher
// lives. The watcher ends with the test's scope, also when no such window came: a watcher left
// running would hand a later test's window to an action whose captures are gone.
template <class T> [[nodiscard]] std::unique_ptr<QTimer> WhenModal(std::function<void(T*)> action)
{
    auto watcher = std::make_unique<QTimer>();
    // A dialog run modally blocks the click that opened it, so the test can reach it only from a
    // timer firing in the dialog's own event loop. A modal window of another type, or none at all,
    // fails the cast and the polling goes on.
    QObject::connect(watcher.get(), &QTimer::timeout, [timer = watcher.get(), action] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action, so that events handled during the action cannot bring the
            // same window here a second time.
            timer->stop();
            action(window);
        }
    });
    watcher->start(10);
    return watcher;
}

} // namespace

// One environment serves the whole run, while the window and its scripted answers are made anew
// for each test by init() and taken down by cleanup(). Controls and menu items are found by their
// object names, which are their numeric ids written as text. Ending the process and opening a file
// in the shell are replaced by hooks that record the call, so a test can go on after the program
// would have ended.
class tst_main : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithCaptionColumnsAndGrayedSaveItems();
    void browseAddsExistingFilesOnce();
    void clearSelectedRenumbersAndForgetsTheMark();
    void listScrollsSidewaysOnlyWhenTheUserDoes();
    void clearSelectedAnsweredNoKeepsTheRow();
    void clearAllAsksOnlyWhenFilesAreListed();
    void clearingButtonsShowTheListState();
    void repairGoesAheadWithTheListedFilesThatExist();
    void repairShowsPreviewThenCleansTheWorkspace();
    void repairOfUnreadableSourceStaysInMainWindow();
    void escapeEndsAtOnceWithoutCleanup();
    void exitCleansTheWorkspaceThenEnds();
    void closeDisablesRepairWhileAsking();
    void aboutAndHelpCommands();
    void minimisedWindowShowsTheIconCentred();

private:
    QStringList Rows() const;
    QTableWidget* List() const { return m_window->findChild<QTableWidget*>("1000"); }
    BitmapButton* Button(int id) const { return m_window->findChild<BitmapButton*>(QString::number(id)); }
    void Browse(const QStringList& files);
    // Makes a file for each name, lists them through Browse() and returns their full paths in the
    // order of the names, for comparison with Rows().
    QStringList ListFiles(const QStringList& names);

    std::unique_ptr<MainTestEnvironment> m_env;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedPickers> m_pickers;
    std::unique_ptr<CTarnwickDlg> m_window;
    QStringList m_shellCalls;
    // How often the window asked to end the process since init(); the hook counts and returns, so
    // the window is still there afterwards.
    int m_nKills = 0;
};

void tst_main::initTestCase()
{
    // The bitmaps and hooks are in place before init() creates the first window. The environment
    // is made first, as the bitmaps are written through it.
    m_env = std::make_unique<MainTestEnvironment>();
    m_env->MakeBitmap("clearselected-a.bmp", kActiveSelected);
    m_env->MakeBitmap("clearselected-d.bmp", kInactiveSelected);
    m_env->MakeBitmap("clearall-a.bmp", kActiveAll);
    m_env->MakeBitmap("clearall-d.bmp", kInactiveAll);
    InstallGuiEngineHost();
    SetShellOpenFunction([this](const QString& file, const QString&) {
        m_shellCalls += file;
        return true;
    });
    SetKillOwnProcessHook([this] { ++m_nKills; });
}

void tst_main::init()
{
    // These globals outlive a window, so a list state or work file left by one test would
    // otherwise be seen by the next.
    g_bClearSelActive = 0;
    g_strLastPicked.clear();
    g_arrWorkFiles.clear();
    g_nLastDeleteResult = 0;
    // The scripted services come before the window and, in cleanup(), go after it, so that a box
    // or picker raised while the window is made or destroyed still meets a scripted answer.
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_pickers = std::make_unique<ScriptedPickers>();
    m_window = std::make_unique<CTarnwickDlg>();
    m_window->show();
    m_shellCalls.clear();
    m_nKills = 0;
}

void tst_main::cleanup()
{
    // The window goes first, while the services it may call are still there.
    m_window.reset();
    m_pickers.reset();
    m_boxes.reset();
}

QStringList tst_main::Rows() const
{
    // Each row becomes "number path", for example "2 /some/b.pdf", so one comparison covers the
    // numbering, the order and the paths.
    QStringList rows;
    for (int row = 0; row < List()->rowCount(); ++row)
        rows += List()->item(row, 0)->text() + " " + List()->item(row, 1)->text();
    return rows;
}

void tst_main::Browse(const QStringList& files)
{
    // The answer is queued before the click, because the picker is asked and answered within
    // click().
    m_pickers->QueueFiles(files);
    Button(1001)->click();
}

QStringList tst_main::ListFiles(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths += m_env->MakeFile(name);
    Browse(paths);
    return paths;
}

void tst_main::opensWithCaptionColumnsAndGrayedSaveItems()
{
    QCOMPARE(m_window->windowTitle(), QString(" Dovrel for Adobe PDF"));
    QCOMPARE(g_pMainDlg, static_cast<QWidget*>(m_window.get()));
    QCOMPARE(List()->horizontalHeaderItem(0)->text(), QString(" File No."));
    QCOMPARE(List()->horizontalHeaderItem(1)->text(), QString(" File Name"));
    QCOMPARE(List()->columnWidth(0), 60);
    QCOMPARE(List()->columnWidth(1), 500);

    const QList<QPair<int, QString>> items = {{32771, "Select Source File"}, {32775, "Save Current File"},
                                              {32776, "Save All  File"},     {32777, "Exit"},
                                              {32785, "About Us"},           {32786, "Contents"}};
    for (const auto& [id, text] : items) {
        QAction* item = m_window->findChild<QMenuBar*>()->findChild<QAction*>(QString::number(id));
        QVERIFY2(item, qPrintable(text));
        QCOMPARE(QString(item->text()).remove('&'), text); // an access key is marked, not shown
        // Of these six items, the two save items are dimmed while the main window is up; the
        // others can be used from the start.
        QCOMPARE(item->isEnabled(), id != 32775 && id != 32776);
    }
    QAction* about = m_window->findChild<QAction*>("16");
    QVERIFY(about);
    QCOMPARE(about->text(), QString("&About Dovrel For Adobe PDF."));
}

void tst_main::browseAddsExistingFilesOnce()
{
    const QString a = m_env->MakeFile("a.pdf");
    // Differs from the first file in letter case alone. Of the four picked names the missing one
    // and this one are dropped, and the numbers close up: a.pdf is 1 and b.pdf is 2, although it
    // was picked fourth.
    const QString upperA = m_env->MakeFile("A.PDF");
    const QString b = m_env->MakeFile("b.pdf");
    Browse({a, m_env->Path("files/missing.pdf"), upperA, b});

    QCOMPARE(Rows(), (QStringList{"1 " + a, "2 " + b}));
    QCOMPARE(g_strLastPicked, b);
    QCOMPARE(g_bClearSelActive, 1);
    QCOMPARE(m_pickers->FileRequests().size(), 1);
    QCOMPARE(m_pickers->FileRequests().first().title, QString(" Open Pdf files"));
    QCOMPARE(m_pickers->FileRequests().first().filter, QString("Adobe Pdf Document (*.pdf *.PDF)"));
    QCOMPARE(m_pickers->FileRequests().first().owner, static_cast<QWidget*>(m_window.get()));

    // A later Browse, through the tool button: the listed file in other letter case is skipped.
    const QString upperB = m_env->MakeFile("B.pdf");
    m_pickers->QueueFiles({upperB});
    Button(1040)->click();
    QCOMPARE(Rows().size(), 2);
    // The last picked name follows the picker, not the list: B.pdf is remembered although its row
    // was refused as a duplicate.
    QCOMPARE(g_strLastPicked, upperB);

    // A cancelled picker changes nothing.
    Button(1001)->click();
    QCOMPARE(Rows().size(), 2);
    QCOMPARE(g_strLastPicked, upperB);
    QVERIFY(m_boxes->Boxes().isEmpty());
}

void tst_main::clearSelectedRenumbersAndForgetsTheMark()
{
    const QStringList paths = ListFiles({"one.pdf", "two.pdf", "three.pdf"});
    // Rows count from 0, so this marks two.pdf, shown as number 2. After its removal three.pdf
    // moves up from 3 to 2.
    List()->selectRow(1);
    m_boxes->QueueAnswer(MsgResult::Yes);
    Button(1026)->click();

    QCOMPARE(Rows(), (QStringList{"1 " + paths[0], "2 " + paths[2]}));
    QCOMPARE(m_boxes->Boxes().size(), 1);
    QCOMPARE(m_boxes->Boxes()[0].text, "Do you want to clear the selected file?\n\n" + paths[1]);
    QCOMPARE(m_boxes->Boxes()[0].icon, MsgIcon::Question);
    QCOMPARE(m_boxes->Boxes()[0].buttons, MsgButtons::YesNo);
    QCOMPARE(m_boxes->Boxes()[0].caption, QString("Dovrel for Adobe PDF"));

    // No row is marked any more: asked to select one, no question.
    Button(1026)->click();
    QCOMPARE(m_boxes->Boxes().size(), 2);
    QCOMPARE(m_boxes->Boxes()[1].text, QString("Please select any file to remove."));
    QCOMPARE(m_boxes->Boxes()[1].icon, MsgIcon::Information);
    QCOMPARE(m_boxes->Boxes()[1].buttons, MsgButtons::Ok);

    // A new file is numbered after the rows that are left, so it gets 3, the number the removed
    // row had freed.
    const QStringList more = ListFiles({"four.pdf"});
    QCOMPARE(Rows(), (QStringList{"1 " + paths[0], "2 " + paths[2], "3 " + more[0]}));
}

void tst_main::listScrollsSidewaysOnlyWhenTheUserDoes()
{
    // Paths longer than the list is wide.
    const QString deep = QString("deep/").repeated(30);
    QDir().mkpath(m_env->Path("files/" + deep));
    ListFiles({deep + "one.pdf", deep + "two.pdf", deep + "three.pdf"});
    QScrollBar* sideways = List()->horizontalScrollBar();
    // Without room to scroll, the checks for position 0 below would hold whatever the list did.
    QVERIFY(sideways->maximum() > 0);

    // A click far right in a path cell, the hand moving a little while the button is down,
    // selects the row and leaves the beginnings in sight.
    const QRect cell = List()->visualRect(List()->model()->index(1, 1));
    // Five pixels inside the right edge of the visible part, at the height of the second row. The
    // move of two pixels stays inside the viewport, in the strip where a view starts to scroll by
    // itself during a drag; 300 ms would leave time for about six steps of 50 ms.
    const QPoint nearEdge(List()->viewport()->width() - 5, cell.center().y());
    QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, nearEdge);
    QTest::mouseMove(List()->viewport(), nearEdge + QPoint(2, 0));
    QTest::qWait(300); // the views' edge scrolling steps every 50 ms while the button is down
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, {}, nearEdge + QPoint(2, 0));
    QCOMPARE(List()->currentRow(), 1);
    QCOMPARE(sideways->value(), 0);

    // Keys still bring a row into sight up and down.
    List()->setFocus();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(List(), Qt::Key_Down);
    // The click left row 1 current. The first Down goes to row 2, the last of the three, and the
    // second has nowhere further to go.
    QCOMPARE(List()->currentRow(), 2);
    QCOMPARE(sideways->value(), 0);

    // Scrolled by the user, the list comes back to the beginnings when Clear selected refills it.
    sideways->setValue(sideways->maximum());
    m_boxes->QueueAnswer(MsgResult::Yes);
    Button(1026)->click();
    QCOMPARE(Rows().size(), 2);
    QCOMPARE(sideways->value(), 0);
}

void tst_main::clearSelectedAnsweredNoKeepsTheRow()
{
    const QStringList paths = ListFiles({"one.pdf", "two.pdf"});
    List()->selectRow(0);
    m_boxes->QueueAnswer(MsgResult::No);
    Button(1026)->click();
    QCOMPARE(Rows(), (QStringList{"1 " + paths[0], "2 " + paths[1]}));
}

void tst_main::clearAllAsksOnlyWhenFilesAreListed()
{
    Button(1002)->click();
    // With nothing listed the button asks no question, so no answer is queued for it.
    QVERIFY(m_boxes->Boxes().isEmpty());

    ListFiles({"one.pdf", "two.pdf"});
    m_boxes->QueueAnswer(MsgResult::No);
    Button(1002)->click();
    QCOMPARE(Rows().size(), 2);

    m_boxes->QueueAnswer(MsgResult::Yes);
    Button(1002)->click();
    QCOMPARE(Rows(), QStringList());
    QCOMPARE(g_bClearSelActive, 0);
    QCOMPARE(m_boxes->Boxes().size(), 2);
    QCOMPARE(m_boxes->Boxes()[1].text, QString("Do you want to clear all files ?"));

    // An empty list: both clearing buttons are inactive and ignore clicks.
    Button(1026)->click();
    Button(1002)->click();
    QCOMPARE(m_boxes->Boxes().size(), 2);
}

void tst_main::clearingButtonsShowTheListState()
{
    // Reads the pictures afresh at each call: normal and hover of Clear selected, then normal and
    // hover of Clear all. Hover is expected to equal normal in both states, so pointing at an
    // inactive button does not make it look active.
    const auto looks = [this] {
        return QList<QRgb>{Colour(Button(1026)->NormalPicture()), Colour(Button(1026)->HoverPicture()),
                           Colour(Button(1002)->NormalPicture()), Colour(Button(1002)->HoverPicture())};
    };
    QCOMPARE(looks(), (QList<QRgb>{kInactiveSelected, kInactiveSelected, kInactiveAll, kInactiveAll}));
    ListFiles({"one.pdf"});
    QCOMPARE(looks(), (QList<QRgb>{kActiveSelected, kActiveSelected, kActiveAll, kActiveAll}));
    List()->selectRow(0);
    m_boxes->QueueAnswer(MsgResult::Yes);
    Button(1026)->click();
    QCOMPARE(looks(), (QList<QRgb>{kInactiveSelected, kInactiveSelected, kInactiveAll, kInactiveAll}));
    QCOMPARE(Button(1026)->toolTip(), QString("Clear Selected"));
    QCOMPARE(Button(1002)->toolTip(), QString("Clear All"));
    // An inactive clearing button is not a disabled widget: its state shows in the picture and in
    // how a click is handled. Repair, by contrast, is really disabled when the list is empty.
    QVERIFY(Button(1026)->isEnabled());
}

void tst_main::repairGoesAheadWithTheListedFilesThatExist()
{
    // The log is kept in a file that earlier tests may have written to; removing it lets the whole
    // content be compared below.
    QFile::remove(m_env->LogFile());
    const QStringList paths = ListFiles({"one.pdf", "two.pdf", "three.pdf"});
    for (const QString& path : paths)
        MainTestEnvironment::WriteBytes(path, DamagedPdf(2));
    Browse({m_env->Path("files/gone.pdf")}); // the last picked name does not exist
    QFile::remove(paths[1]);                 // deleted since it was listed
    bool previewShown = false;
    // Set up before the click, since click() returns only after the Preview has been closed.
    // Rejecting the Preview here is what lets the test go on.
    const auto previewWatcher = WhenModal<CPreview>([&](CPreview* preview) {
        previewShown = true;
        preview->reject();
    });
    Button(1005)->click();

    QVERIFY(previewShown);
    // The deleted file has left the list as well as the run, and the log lines carry the new
    // numbers 1 and 2.
    QCOMPARE(Rows(), (QStringList{"1 " + paths[0], "2 " + paths[2]}));
    QCOMPARE(m_boxes->Boxes().size(), 1);
    QCOMPARE(m_boxes->Boxes()[0].text, "This file no longer exists and is left out:\n" + paths[1]);
    QCOMPARE(m_boxes->Boxes()[0].icon, MsgIcon::Information);
    const QByteArray expected =
        "<time>  Repair of 2 files\n1-   " + paths[0].toUtf8() + "\n2-   " + paths[2].toUtf8() + "\n";
    QCOMPARE(WithoutTimes(MainTestEnvironment::ReadBytes(m_env->LogFile())), expected);
    QCOMPARE(g_nFileCount, 2);

    // When none is left, there is nothing to repair: the list is emptied, the log gets nothing.
    for (const QString& path : paths)
        QFile::remove(path);
    Button(1005)->click();
    QVERIFY(Rows().isEmpty());
    // One box from the first Repair and two from this one: the notice, now in its plural wording
    // for two files, and then the request to select a file.
    QCOMPARE(m_boxes->Boxes().size(), 3);
    QCOMPARE(m_boxes->Boxes()[1].text, "These files no longer exist and are left out:\n" + paths[0] + "\n" + paths[2]);
    QCOMPARE(m_boxes->Boxes()[2].text, QString("No file selected, Kindly select a file."));
    QCOMPARE(g_bClearSelActive, 0);
    QCOMPARE(WithoutTimes(MainTestEnvironment::ReadBytes(m_env->LogFile())), expected);
    QVERIFY(!g_pFileList);
}

void tst_main::repairShowsPreviewThenCleansTheWorkspace()
{
    Browse({m_env->MakeFile("damaged.pdf", DamagedPdf(20))});
    bool mainHiddenDuringPreview = false;
    QString shownCopy;
    const auto previewWatcher = WhenModal<CPreview>([&](CPreview* preview) {
        mainHiddenDuringPreview = !m_window->isVisible();
        // The path is taken while the Preview is up, when the working copy is in use; by the time
        // click() returns, the copy and its folder are to be gone.
        shownCopy = QString::fromStdString(g_strOutputPath);
        preview->reject();
    });
    Button(1005)->click();

    QVERIFY(mainHiddenDuringPreview);
    // An empty path would make the checks for the deleted copy pass without proving anything.
    QVERIFY(!shownCopy.isEmpty());
    QCOMPARE(g_bRepairDone, 1);
    QVERIFY(m_window->isVisible());
    QVERIFY(g_arrWorkFiles.isEmpty());
    QVERIFY(!QFileInfo::exists(shownCopy));
    QVERIFY(!QFileInfo::exists(QFileInfo(shownCopy).path()));
}

void tst_main::repairOfUnreadableSourceStaysInMainWindow()
{
    const QString source = m_env->MakeFile("locked.pdf", DamagedPdf(2));
    // A flock() lock belongs to the open file description, not to the process, so the program's
    // own opening of the file conflicts with this one although both happen in the same process.
    // LOCK_NB makes the attempt return at once instead of waiting. The lock lasts until the
    // descriptor is closed after the click.
    const int fd = ::open(source.toLocal8Bit().constData(), O_RDONLY);
    QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0); // held by "another program"
    Browse({source});
    bool previewShown = false;
    // No Preview is expected; should one come up, the watcher closes it, so the test fails at the
    // check below instead of hanging in a modal dialog.
    const auto previewWatcher = WhenModal<CPreview>([&](CPreview* preview) {
        previewShown = true;
        preview->reject();
    });
    Button(1005)->click();
    ::close(fd);

    QVERIFY(!previewShown);
    QCOMPARE(g_bRepairDone, 0);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_boxes->Boxes().size(), 1);
    // Why, and which file: the lock another program holds.
    QCOMPARE(m_boxes->Boxes()[0].text, " Source file is not opened !! \nResource temporarily unavailable\n\n" + source);
    QCOMPARE(m_boxes->Boxes()[0].icon, MsgIcon::Exclamation);
}

void tst_main::escapeEndsAtOnceWithoutCleanup()
{
    const QString copy = m_env->MakeFile("copy.pdf");
    // Registered as a working copy, the file would be deleted by an exit that cleans up. Escape
    // must leave it in place even after Yes.
    g_arrWorkFiles = {copy};
    m_boxes->QueueAnswer(MsgResult::No);
    QTest::keyClick(List(), Qt::Key_Escape);
    QCOMPARE(m_nKills, 0);
    QVERIFY(m_window->isVisible());

    m_boxes->QueueAnswer(MsgResult::Yes);
    QTest::keyClick(List(), Qt::Key_Escape);
    QCOMPARE(m_nKills, 1);
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(m_boxes->Boxes().size(), 2);
    QCOMPARE(m_boxes->Boxes()[1].text, QString("Do you want to exit ? "));
    // Escape's question has no owner and ends in a space, while the Exit command's question
    // belongs to the main window and has no such space; the two ways out are told apart by this.
    QCOMPARE(m_boxes->Boxes()[1].owner, static_cast<QWidget*>(nullptr));
    QCOMPARE(m_boxes->Boxes()[1].icon, MsgIcon::Question);
}

void tst_main::exitCleansTheWorkspaceThenEnds()
{
    // Two working copies, each in a folder of its own, show that Exit cleans up all registered
    // copies and not just the latest.
    const QString older = m_env->Path("files/older/copy.pdf");
    const QString newest = m_env->Path("files/newest/copy.pdf");
    for (const QString& copy : {older, newest}) {
        QDir().mkpath(QFileInfo(copy).path());
        MainTestEnvironment::WriteBytes(copy, "copy");
    }
    g_arrWorkFiles = {older, newest};

    m_boxes->QueueAnswer(MsgResult::No);
    Button(1045)->click();
    QCOMPARE(m_nKills, 0);
    QVERIFY(QFileInfo::exists(older));

    m_boxes->QueueAnswer(MsgResult::Yes);
    // The tool button was answered No, so nothing has been deleted yet and the menu item starts
    // from the same state. Between them the two clicks cover both ways to the command.
    m_window->findChild<QAction*>("32777")->trigger();
    QCOMPARE(m_nKills, 1);
    QVERIFY(!QFileInfo::exists(QFileInfo(older).path()));
    QVERIFY(!QFileInfo::exists(newest));
    QCOMPARE(m_boxes->Boxes()[1].text, QString("Do you want to exit?"));
    QCOMPARE(m_boxes->Boxes()[1].owner, static_cast<QWidget*>(m_window.get()));
}

void tst_main::closeDisablesRepairWhileAsking()
{
    QVERIFY(!Button(1005)->isEnabled()); // nothing to repair yet
    ListFiles({"one.pdf"});
    QVERIFY(Button(1005)->isEnabled());
    // The scripted boxes are given up first, so that their later destruction in cleanup() does not
    // overlap with the service installed here.
    m_boxes.reset();
    // Starts as true, so the check below fails if closing the window asks no question at all.
    bool repairEnabledWhileAsking = true;
    // Captured by reference: changing it between the two calls of close() changes what the same
    // service answers.
    MsgResult answer = MsgResult::No;
    ProbingBoxes boxes([&] {
        repairEnabledWhileAsking = Button(1005)->isEnabled();
        return answer;
    });
    m_window->close();
    QVERIFY(!repairEnabledWhileAsking);
    QVERIFY(Button(1005)->isEnabled());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_nKills, 0);

    answer = MsgResult::Yes;
    m_window->close();
    QCOMPARE(m_nKills, 1);
}

void tst_main::aboutAndHelpCommands()
{
    // Tool button, Help menu and window menu all open the About box, owned by the main window.
    for (const auto& open : std::initializer_list<std::function<void()>>{
             [this] { Button(1044)->click(); }, [this] { m_window->findChild<QAction*>("32785")->trigger(); },
             [this] { m_window->findChild<QAction*>("16")->trigger(); }}) {
        // Reset for each way of opening, so a box that does not come up leaves null and fails the
        // comparison.
        QWidget* owner = nullptr;
        const auto aboutWatcher = WhenModal<CAboutDlg>([&](CAboutDlg* about) {
            owner = about->parentWidget();
            about->reject();
        });
        open();
        QCOMPARE(owner, static_cast<QWidget*>(m_window.get()));
    }

    // Tool button, Help > Contents and F1 open the help.
    Button(1043)->click();
    m_window->findChild<QAction*>("32786")->trigger();
    QTest::keyClick(List(), Qt::Key_F1);
    // One entry for each of the three ways, all with the same target.
    QCOMPARE(m_shellCalls, QStringList(3, g_strAppFolder + "/dovrel-help"));

    // Save Current and Save All do nothing here.
    Button(1041)->click();
    Button(1042)->click();
    QVERIFY(m_boxes->Boxes().isEmpty());
}

void tst_main::minimisedWindowShowsTheIconCentred()
{
    // The icon file is written before the window is created, and a solid colour makes its place in
    // the picture easy to test.
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(m_env->AppFolder() + "/Dovrel_Pdf.png");
    CTarnwickDlg window;
    window.showMinimized();
    QImage shot(window.size(), QImage::Format_RGB32);
    // White, so that any red found afterwards comes from the window's painting.
    shot.fill(Qt::white);
    window.render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground); // the window's own painting
    // The middle of a 32 pixel icon centred in the window. For a width of 200, (200 - 32 + 1) / 2
    // gives a left edge of 84, and adding 16 gives 100.
    const QPoint centre((window.width() - 32 + 1) / 2 + 16, (window.height() - 32 + 1) / 2 + 16);
    QCOMPARE(shot.pixelColor(centre), QColor(Qt::red));
    // A point near the bottom left corner must not be red, which rules out an icon stretched or
    // tiled over the whole window.
    QCOMPARE(shot.pixelColor(2, window.height() - 2) == QColor(Qt::red), false);
    // The application folder is shared by all tests in the run, so the icon is removed again.
    QFile::remove(m_env->AppFolder() + "/Dovrel_Pdf.png");
}

QTEST_MAIN(tst_main)
#include "tst_main.moc"
