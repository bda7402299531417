// The file list's rows under the mouse, on the real Dovrel_Pdf: a double click on a row, or its
// own menu (a right click, not the window's menu), repairs the list and shows that row's file
// first; with the list empty, Repair is dimmed and does nothing.

#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "skin/DialogUnits.h"
#include "tst_main_support.h"

#include <QFontMetrics>
#include <QTest>

namespace {

const QRect kList(149, 76, 259, 108);        // main window
const QRect kRepairButton(425, 269, 57, 14); // main window

// The program's windows on the screen, its open menus included: those have no caption.
qsizetype ProgramWindowCount()
{
    const QString found = XDo({"search", "--onlyvisible", "--classname", "^Dovrel_Pdf$"});
    return found.isEmpty() ? 0 : found.split('\n').size();
}

} // namespace

class tst_list_rows_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void rowShowsItsFileFirst_data();
    void rowShowsItsFileFirst();
    void repairIsDimmedOnAnEmptyList();
};

void tst_list_rows_endtoend_xcb::rowShowsItsFileFirst_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("double click") << false;
    QTest::newRow("the row's menu") << true;
}

void tst_list_rows_endtoend_xcb::rowShowsItsFileFirst()
{
    QFETCH(bool, byMenu);
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(2));
    const QString mainWindow = program.Start({program.Path("src/first.pdf"), program.Path("src/second.pdf")});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(WaitForFocusOn(mainWindow));

    // The second row: below the header and the first row, in the name column.
    const QRect list = ControlRect(mainWindow, kList);
    const int rowHeight = QFontMetrics(DialogFont()).height() + 4;
    const QPoint secondRow(list.left() + 150, list.top() + rowHeight * 5 / 2 + 3);
    XDo({"mousemove", "--sync", QString::number(secondRow.x()), QString::number(secondRow.y())});
    if (byMenu) {
        const qsizetype windows = ProgramWindowCount();
        XDo({"click", "3"});
        QVERIFY2(WaitUntil([&] { return ProgramWindowCount() > windows; }), "a right click on the row opened no menu");
        XDo({"key", "--delay", "100", "Down", "Return"}); // its first item
    } else {
        XDo({"click", "--repeat", "2", "--delay", "80", "1"});
    }

    QVERIFY2(!program.WaitForPreview().isEmpty(), "the Preview did not come");
    QVERIFY2(program.WorkspaceCopies().first().endsWith("/second.pdf"), qPrintable(program.WorkspaceCopies().first()));
    const QString logged = "<time>  Repair of 2 files\n1-   " + program.Path("src/first.pdf") + "\n2-   "
                           + program.Path("src/second.pdf") + "\n";
    QCOMPARE(WithoutTimes(program.ActivityLog()), logged);
}

void tst_list_rows_endtoend_xcb::repairIsDimmedOnAnEmptyList()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(WaitForFocusOn(mainWindow));
    ClickControl(mainWindow, kRepairButton);
    // A box raised by the click would be up before the menu could open.
    QVERIFY2(program.OpenFileMenu(), "the File menu did not open");
    QVERIFY2(VisibleWindows("^Dovrel for Adobe PDF$").isEmpty(), "Repair on an empty list raised a box");
}

QTEST_MAIN(tst_list_rows_endtoend_xcb)
#include "tst_list_rows_endtoend_xcb.moc"
