// The Preview window: numbers, labels and step-button looks while stepping through lists of one
// and of three files, the viewer switch with the deletion of the copy shown before, a step whose
// source cannot be opened, Back, Exit, the keyboard and mouse filter, and reading: the window
// growing with its viewer, the page number and the zoom and page keys.

#include "dialogs/CExplorer1.h"
#include "dialogs/CProgressBar.h"
#include "dialogs/MainMenu.h"
#include "tst_preview_support.h"

#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPdfView>
#include <QWheelEvent>

namespace {

enum : int { kSourceLabel = 1037, kNumberLabel = 1012, kCountLabel = 1033, kPageLabel = 1053 };
enum : int { kBackFile = 1013, kNextFile = 1014, kBack = 1015, kSaveAll = 1016, kExit = 1045 };

BitmapButton* Button(const CPreview& preview, int id)
{
    return preview.findChild<BitmapButton*>(QString::number(id));
}

QString Output()
{
    return QString::fromStdString(g_strOutputPath);
}

// The viewer that shows the document, and the other one.
CExplorer1* ShownViewer(const CPreview& preview)
{
    return preview.ViewerAChosen() ? preview.ViewerA() : preview.ViewerB();
}
CExplorer1* HiddenViewer(const CPreview& preview)
{
    return preview.ViewerAChosen() ? preview.ViewerB() : preview.ViewerA();
}

// Where a shown viewer stands: 215, 120 of the client area (which starts below the menu bar),
// 500 wide and what the window has grown wider than its smallest size, reaching down to 200
// pixels above the bottom edge of the window's frame.
QRect ShownViewerPlace(const CPreview& preview)
{
    const int clientTop = preview.geometry().y() + preview.findChild<QMenuBar*>()->height();
    const int frameBottom = preview.frameGeometry().y() + preview.frameGeometry().height();
    const int width = 500 + preview.width() - preview.minimumWidth();
    return QRect(215, clientTop - preview.geometry().y() + 120, width, frameBottom - clientTop - 200);
}

QString PageText(int page, int count)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(count);
}

// A widget inside the Preview that counts the mouse presses reaching it.
class PressProbe : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class tst_preview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listOfOneFile();
    void listOfThreeFilesStepsAndSwitchesViewers();
    void backFileTurnsInactiveOnTheHeadsPath();
    void longNumbersShowWhole();
    void stepWhoseSourceCannotBeOpened();
    void backAsksAndReturnsToTheMainWindow();
    void exitCleansTheWorkspaceAndEnds();
    void exitWithNothingShown();
    void escapeAsksAndLeavesTheWorkspace();
    void ctrlWithAOrCHeldPassesKeysStraightOn();
    void rightButtonIsSwallowed();
    void menuAndF1();
    void growingWindowGrowsTheViewerAndMovesTheRows();
    void keysTurnPagesAndZoomUntilTheNextDocument();

private:
    // Repairs the first file of the list as the main window's Repair does, then opens the
    // Preview and waits until its first document is recorded.
    void OpenPreview();
    // Clicks a step button and waits until the new document shows.
    void StepAndWaitForSwitch(int buttonId);
    void CheckPosition(int number, QRgb nextLook, QRgb backLook);

    std::unique_ptr<PreviewTestKit> m_kit;
    std::unique_ptr<CPreview> m_preview;
};

void tst_preview::initTestCase()
{
    m_kit = std::make_unique<PreviewTestKit>();
}

void tst_preview::init()
{
    m_kit->ResetState();
}

void tst_preview::cleanup()
{
    m_preview.reset();
}

void tst_preview::OpenPreview()
{
    QCOMPARE(g_dlgAnalysis->exec(), int(QDialog::Accepted));
    m_preview = std::make_unique<CPreview>();
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    QVERIFY(WaitFor([] { return !g_arrWorkFiles.isEmpty(); }));
    QCOMPARE(g_arrWorkFiles, QStringList{Output()});
}

void tst_preview::StepAndWaitForSwitch(int buttonId)
{
    const QString before = m_preview->PreviewFile();
    const qsizetype recorded = g_arrWorkFiles.size();
    Button(*m_preview, buttonId)->click();
    const QString after = Output();
    QVERIFY(after != before);
    // The blank page and the new document each record one entry, in either order.
    QVERIFY(WaitFor([&] { return g_arrWorkFiles.size() >= recorded + 2; }));
    QCOMPARE(g_arrWorkFiles.size(), recorded + 2);
    QCOMPARE(m_preview->PreviewFile(), after);
    QCOMPARE(ShownViewer(*m_preview)->ShownFile(), after);
    QCOMPARE(ShownViewer(*m_preview)->geometry(), ShownViewerPlace(*m_preview));
    QCOMPARE(HiddenViewer(*m_preview)->ShownFile(), QString());
    QCOMPARE(HiddenViewer(*m_preview)->size(), QSize(0, 0));
    // The copy shown before went with its folder.
    QVERIFY(!Exists(before));
    QVERIFY(!Exists(FolderOf(before)));
}

void tst_preview::CheckPosition(int number, QRgb nextLook, QRgb backLook)
{
    QCOMPARE(m_preview->FileNumber(), number);
    QCOMPARE(TextOf(m_preview.get(), kNumberLabel), QString::number(number));
    FileNode* node = g_pFileList;
    for (int i = 1; i < number; ++i)
        node = node->pNext;
    QCOMPARE(node->bCurrent, 1);
    QCOMPARE(TextOf(m_preview.get(), kSourceLabel), node->strPath);
    QCOMPARE(LookOf(Button(*m_preview, kNextFile)), nextLook);
    QCOMPARE(LookOf(Button(*m_preview, kBackFile)), backLook);
    QCOMPARE(m_preview->NextFileActive(), nextLook == kNextActive);
    QCOMPARE(m_preview->BackFileActive(), backLook == kBackActive);
}

void tst_preview::listOfOneFile()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"only.pdf"}));
    OpenPreview();
    const QString shown = Output();

    CheckPosition(1, kNextInactive, kBackInactive);
    QCOMPARE(TextOf(m_preview.get(), kCountLabel), QString("1"));
    QCOMPARE(m_preview->windowTitle(), QString(" Dovrel for Adobe PDF"));
    QVERIFY(m_preview->ViewerAChosen());
    QCOMPARE(m_preview->ViewerA()->ShownFile(), shown);
    QCOMPARE(m_preview->ViewerA()->geometry(), ShownViewerPlace(*m_preview));
    QVERIFY(WaitFor([this] { return m_preview->ViewerA()->PageCount() == 3; })); // loaded on a thread
    QCOMPARE(m_preview->ViewerB()->size(), QSize(0, 0));
    QCOMPARE(Button(*m_preview, kNextFile)->toolTip(), QString("Next File"));
    QCOMPARE(Button(*m_preview, kBackFile)->toolTip(), QString("Back File"));
    QVERIFY(Button(*m_preview, kNextFile)->isEnabled());

    // Inactive step buttons only wait.
    Button(*m_preview, kNextFile)->click();
    Button(*m_preview, kBackFile)->click();
    QCOMPARE(m_kit->Sleeps(), (QList<int>{500, 500}));
    CheckPosition(1, kNextInactive, kBackInactive);
    QCOMPARE(Output(), shown);
    QVERIFY(!m_preview->ViewerA()->NavigationPending());
    QVERIFY(!m_preview->ViewerB()->NavigationPending());
    QCOMPARE(g_arrWorkFiles, QStringList{shown});
}

void tst_preview::listOfThreeFilesStepsAndSwitchesViewers()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"one.pdf", "two.pdf", "three.pdf"}));
    OpenPreview();
    const QString first = Output();
    CheckPosition(1, kNextActive, kBackInactive);
    QCOMPARE(TextOf(m_preview.get(), kCountLabel), QString("3"));

    StepAndWaitForSwitch(kNextFile);
    CheckPosition(2, kNextActive, kBackActive);
    QVERIFY(!m_preview->ViewerAChosen());
    const QString second = Output();

    StepAndWaitForSwitch(kNextFile);
    CheckPosition(3, kNextInactive, kBackActive);
    QVERIFY(m_preview->ViewerAChosen());
    const QString third = Output();

    StepAndWaitForSwitch(kBackFile);
    CheckPosition(2, kNextActive, kBackActive);
    QVERIFY(!m_preview->ViewerAChosen());
    QVERIFY(Output().endsWith("/two.pdf"));

    QCOMPARE(m_kit->Sleeps(), (QList<int>{500, 500, 500}));
    // Every completed navigation recorded the file shown at its time: each copy shows up twice
    // around its switch, the first one once more for its opening.
    QCOMPARE(g_arrWorkFiles.size(), 7);
    QCOMPARE(g_arrWorkFiles.first(), first);
    QCOMPARE(g_arrWorkFiles.last(), Output());
    for (const QString& entry : std::as_const(g_arrWorkFiles))
        QVERIFY2(QStringList({first, second, third, Output()}).contains(entry), qPrintable(entry));
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
}

void tst_preview::backFileTurnsInactiveOnTheHeadsPath()
{
    const QStringList sources = m_kit->MakeSources({"a.pdf", "b.pdf", "c.pdf"});
    PreviewTestKit::SetFileList({sources[0], sources[1], sources[0], sources[2]});
    OpenPreview();
    for (int i = 0; i < 3; ++i)
        StepAndWaitForSwitch(kNextFile);
    CheckPosition(4, kNextInactive, kBackActive);

    StepAndWaitForSwitch(kBackFile);
    // The third entry holds the head's path, so Back File takes it for the head.
    CheckPosition(3, kNextActive, kBackInactive);
    Button(*m_preview, kBackFile)->click();
    CheckPosition(3, kNextActive, kBackInactive);
}

void tst_preview::longNumbersShowWhole()
{
    // 402 files, the 123rd current: both numbers show all their digits, side by side.
    QStringList paths;
    for (int i = 1; i <= 402; ++i)
        paths += m_kit->Env().Path(QString("files/%1.pdf").arg(i));
    PreviewTestKit::SetFileList(paths);
    g_pFileList->bCurrent = 0;
    FileNode* current = g_pFileList;
    for (int i = 1; i < 123; ++i)
        current = current->pNext;
    current->bCurrent = 1;
    CPreview preview;
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QLabel* number = preview.findChild<QLabel*>(QString::number(kNumberLabel));
    QLabel* slash = preview.findChild<QLabel*>("1036");
    QLabel* count = preview.findChild<QLabel*>(QString::number(kCountLabel));
    QCOMPARE(number->text(), QString("123"));
    QCOMPARE(count->text(), QString("402"));
    for (QLabel* label : {number, slash, count})
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    // Each text ends before the next label starts.
    QVERIFY(number->x() + number->sizeHint().width() <= slash->x());
    QVERIFY(slash->x() + slash->sizeHint().width() <= count->x());
    QVERIFY(count->x() + count->sizeHint().width() <= Button(preview, kBackFile)->x());
}

void tst_preview::stepWhoseSourceCannotBeOpened()
{
    const QStringList sources = m_kit->MakeSources({"a.pdf", "c.pdf"});
    const QString missing = m_kit->Env().Path("files/missing.pdf");
    PreviewTestKit::SetFileList({sources[0], missing, sources[1]});
    OpenPreview();
    const QString first = Output();

    Button(*m_preview, kNextFile)->click();
    QCOMPARE(m_kit->Boxes().Boxes().size(), 1);
    QCOMPARE(m_kit->Boxes().Boxes().first().text,
             " Source file is not opened !! \nNo such file or directory\n\n" + missing);
    // Labels and mark stand on the new file, and so does the viewer: the old document and its
    // copy are gone, and the viewer says there is no page.
    CheckPosition(2, kNextActive, kBackActive);
    QCOMPARE(TextOf(m_preview.get(), kSourceLabel), missing);
    QVERIFY(WaitFor([&] { return ShownViewer(*m_preview)->Message() == "This document has no page to show."; }));
    QCOMPARE(m_preview->ViewerA()->ShownFile(), QString());
    QCOMPARE(ShownViewer(*m_preview)->ShownFile(), QString());
    QVERIFY(!Exists(first));

    StepAndWaitForSwitch(kNextFile);
    CheckPosition(3, kNextInactive, kBackActive);
    QCOMPARE(ShownViewer(*m_preview)->Message(), QString());
    QVERIFY(Output().endsWith("/c.pdf"));
}

void tst_preview::backAsksAndReturnsToTheMainWindow()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf", "b.pdf"}));
    OpenPreview();
    StepAndWaitForSwitch(kNextFile);

    m_kit->Boxes().QueueAnswer(MsgResult::No);
    Button(*m_preview, kBack)->click();
    QVERIFY(m_preview->isVisible());
    QCOMPARE(m_preview->FileNumber(), 2);

    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    Button(*m_preview, kBack)->click();
    QVERIFY(!m_preview->isVisible());
    QCOMPARE(m_preview->result(), int(QDialog::Rejected));
    QCOMPARE(m_kit->Kills(), 0);

    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QString("Do you want to go to previous step ?"));
    QCOMPARE(boxes[0].caption, QString("Dovrel for Adobe PDF"));
    QCOMPARE(boxes[0].icon, MsgIcon::Question);
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
}

void tst_preview::exitCleansTheWorkspaceAndEnds()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf", "b.pdf", "c.pdf"}));
    OpenPreview();
    const QString first = Output();
    StepAndWaitForSwitch(kNextFile);
    const QString second = Output();
    StepAndWaitForSwitch(kNextFile);
    const QString newest = Output();

    m_kit->Boxes().QueueAnswer(MsgResult::No);
    m_preview->close();
    QCOMPARE(m_kit->Kills(), 0);
    QVERIFY(m_preview->isVisible());
    QVERIFY(Exists(newest));

    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    Button(*m_preview, kExit)->click();
    QCOMPARE(m_kit->Kills(), 1);
    QCOMPARE(m_kit->Boxes().Boxes().last().text, QString("Do you want to exit?"));
    // Both viewers let go of their documents and every copy is gone; only the newest copy's
    // folder may stay behind, empty.
    QCOMPARE(m_preview->ViewerA()->ShownFile(), QString());
    QCOMPARE(m_preview->ViewerB()->ShownFile(), QString());
    for (const QString& copy : {first, second, newest})
        QVERIFY(!Exists(copy));
    QVERIFY(!Exists(FolderOf(first)));
    QVERIFY(!Exists(FolderOf(second)));
}

void tst_preview::exitWithNothingShown()
{
    PreviewTestKit::SetFileList({m_kit->Env().Path("files/missing.pdf")});
    m_preview = std::make_unique<CPreview>();
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    QVERIFY(!m_preview->ViewerA()->NavigationPending());
    QVERIFY(!m_preview->ViewerB()->NavigationPending());
    QCOMPARE(m_preview->ViewerA()->ShownFile(), QString());
    QVERIFY(g_arrWorkFiles.isEmpty());

    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    MenuItem(m_preview->findChild<QMenuBar*>(), ID_FILE_EXIT)->trigger();
    QCOMPARE(m_kit->Kills(), 1);
    QVERIFY(m_kit->ShellCalls().isEmpty()); // no Sweepel
}

void tst_preview::escapeAsksAndLeavesTheWorkspace()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf"}));
    OpenPreview();
    const QString shown = Output();

    m_kit->Boxes().QueueAnswer(MsgResult::No);
    QTest::keyClick(Button(*m_preview, kBack), Qt::Key_Escape);
    QCOMPARE(m_kit->Kills(), 0);
    QVERIFY(m_preview->isVisible());

    m_kit->Boxes().QueueAnswer(MsgResult::Yes);
    QTest::keyClick(m_preview->ViewerA(), Qt::Key_Escape);
    QCOMPARE(m_kit->Kills(), 1);
    QVERIFY(Exists(shown));
    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, QString("Do you want to exit ? "));
    QCOMPARE(boxes[1].icon, MsgIcon::Question);
    QCOMPARE(boxes[1].buttons, MsgButtons::YesNo);
}

void tst_preview::ctrlWithAOrCHeldPassesKeysStraightOn()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf"}));
    OpenPreview();
    QWidget* target = Button(*m_preview, kBack);

    for (Qt::Key held : {Qt::Key_A, Qt::Key_C}) {
        QTest::keyPress(target, held, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Escape, Qt::ControlModifier);
        QTest::keyRelease(target, held, Qt::ControlModifier);
    }
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
    QVERIFY(m_preview->isVisible());

    // Once A is up again, Escape asks as usual.
    QTest::keyClick(target, Qt::Key_Escape, Qt::ControlModifier);
    QCOMPARE(m_kit->Boxes().Boxes().size(), 1);
}

void tst_preview::rightButtonIsSwallowed()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf"}));
    OpenPreview();
    auto* probe = new PressProbe(m_preview.get());
    probe->setGeometry(0, 400, 40, 40);
    probe->show();

    QTest::mouseClick(probe, Qt::RightButton);
    QTest::mouseDClick(probe, Qt::RightButton);
    QCOMPARE(probe->presses, 0);
    QTest::mouseClick(probe, Qt::LeftButton);
    QCOMPARE(probe->presses, 1);
}

void tst_preview::menuAndF1()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"a.pdf"}));
    OpenPreview();
    const QMenuBar* menu = m_preview->findChild<QMenuBar*>();
    QVERIFY(!MenuItem(menu, ID_FILE_SELECTSOURCEFILE)->isEnabled());
    QVERIFY(MenuItem(menu, ID_FILE_SAVECURRENTFILE)->isEnabled());
    QVERIFY(MenuItem(menu, ID_FILE_SAVEALLFILE)->isEnabled());

    QTest::keyClick(Button(*m_preview, kBack), Qt::Key_F1);
    QCOMPARE(m_kit->ShellCalls().size(), 1);
    QVERIFY(m_kit->ShellCalls().first().startsWith(g_strAppFolder + "/dovrel-help "));
}

void tst_preview::growingWindowGrowsTheViewerAndMovesTheRows()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"only.pdf"}));
    OpenPreview();
    CExplorer1* viewer = ShownViewer(*m_preview);
    QVERIFY(WaitFor([&] { return viewer->PageCount() > 0; }));
    QVERIFY(m_preview->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCoreApplication::processEvents(); // the viewer lays out its scroll bar
    const double fitted = viewer->Zoom();
    const QSize smallest = m_preview->size();
    QCOMPARE(m_preview->minimumSize(), smallest);

    // Which edges each control keeps, for a growth of 200 x 150: its move and its stretch.
    const struct {
        int id;
        QPoint moved;
        int widened;
    } rows[] = {
        {kExit, {0, 0}, 0},         {kSourceLabel, {0, 0}, 200}, {kNumberLabel, {0, 150}, 0}, {kBack, {0, 150}, 0},
        {kBackFile, {100, 150}, 0}, {kNextFile, {100, 150}, 0},  {kPageLabel, {200, 150}, 0}, {kSaveAll, {200, 150}, 0},
    };
    QMap<int, QRect> before;
    for (const auto& row : rows)
        before[row.id] = m_preview->findChild<QWidget*>(QString::number(row.id))->geometry();

    m_preview->resize(smallest + QSize(200, 150));
    QCOMPARE(viewer->geometry(), ShownViewerPlace(*m_preview));
    QCOMPARE(viewer->width(), 700);
    QCoreApplication::processEvents();
    for (const auto& row : rows) {
        const QRect was = before[row.id];
        QCOMPARE(m_preview->findChild<QWidget*>(QString::number(row.id))->geometry(),
                 QRect(was.topLeft() + row.moved, was.size() + QSize(row.widened, 0)));
    }
    // Fitted to a wider viewer, the page is drawn larger.
    QVERIFY2(viewer->Zoom() > fitted * 1.3, qPrintable(QString::number(viewer->Zoom() / fitted)));

    m_preview->resize(smallest);
    QCoreApplication::processEvents();
    QCOMPARE(viewer->geometry(), ShownViewerPlace(*m_preview));
    for (const auto& row : rows)
        QCOMPARE(m_preview->findChild<QWidget*>(QString::number(row.id))->geometry(), before[row.id]);
    QCOMPARE(viewer->Zoom(), fitted);
}

void tst_preview::keysTurnPagesAndZoomUntilTheNextDocument()
{
    PreviewTestKit::SetFileList(m_kit->MakeSources({"first.pdf", "second.pdf"}, 5));
    OpenPreview();
    m_preview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
    CExplorer1* viewer = ShownViewer(*m_preview);
    QVERIFY(WaitFor([&] { return viewer->PageCount() == 5; }));
    QCOMPARE(TextOf(m_preview.get(), kPageLabel), PageText(1, 5));

    // Whichever control has the focus, the keys act on the shown document.
    Button(*m_preview, kBack)->setFocus();
    const struct {
        Qt::Key key;
        int page;
    } turns[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_End, 5},    {Qt::Key_PageDown, 5},
                 {Qt::Key_PageUp, 4},   {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1}, {Qt::Key_End, 5}};
    for (const auto& turn : turns) {
        QTest::keyClick(m_preview.get(), turn.key);
        QCOMPARE(TextOf(m_preview.get(), kPageLabel), PageText(turn.page, 5));
        QCOMPARE(viewer->CurrentPage(), turn.page);
    }

    const double fitted = viewer->Zoom();
    QVERIFY(viewer->FitsWidth());
    QTest::keyClick(m_preview.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(viewer->Zoom(), fitted * 1.25);
    QVERIFY(!viewer->FitsWidth());
    QTest::keyClick(m_preview.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(m_preview.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer->Zoom(), fitted / 1.25);
    QTest::keyClick(m_preview.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(viewer->Zoom(), fitted);
    // Ctrl with the wheel over the pages zooms too; the wheel alone scrolls.
    QWidget* pages = viewer->findChild<QPdfView*>()->viewport();
    const QPointF middle = QRectF(pages->rect()).center();
    QWheelEvent up(middle, pages->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(pages, &up);
    QCOMPARE(viewer->Zoom(), fitted * 1.25);
    QTest::keyClick(m_preview.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(viewer->FitsWidth());
    QCOMPARE(viewer->Zoom(), fitted);

    // Every document opens on its first page, fitted to the width: also the one shown again in
    // the viewer that was left zoomed on the last page.
    QTest::keyClick(m_preview.get(), Qt::Key_Plus, Qt::ControlModifier);
    for (int step : {kNextFile, kBackFile}) {
        StepAndWaitForSwitch(step);
        QVERIFY(WaitFor([&] { return ShownViewer(*m_preview)->PageCount() == 5; }));
        QCOMPARE(TextOf(m_preview.get(), kPageLabel), PageText(1, 5));
        QVERIFY(ShownViewer(*m_preview)->FitsWidth());
    }
    QCOMPARE(ShownViewer(*m_preview), viewer);
    // The Analysis dialog of the steps had the keyboard; the Preview takes it back.
    m_preview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
    QTest::keyClick(m_preview.get(), Qt::Key_End);
    QCOMPARE(TextOf(m_preview.get(), kPageLabel), PageText(5, 5));
}

QTEST_MAIN(tst_preview)
#include "tst_preview.moc"
