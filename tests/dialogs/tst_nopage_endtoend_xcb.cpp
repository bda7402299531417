// A file in which no page can be found, driven as a person would on the real Dovrel_Pdf. Browse
// it, Repair: the engine's box says why, the Analysis ends without a Preview, the main window
// stays with its row, and no rebuilt copy is left in the workspace. Reached by Next File in the
// Preview: the previous file's pages go with its copy, and the Preview stays.

#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14);   // main window
const QRect kNextFileButton(314, 247, 61, 14); // Preview

} // namespace

class tst_nopage_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void fileWithoutAPageIsRefusedAndTheMainWindowStays();
    void nextFileOntoAFileWithoutAPageLetsThePreviousPagesGo();
};

void tst_nopage_endtoend_xcb::fileWithoutAPageIsRefusedAndTheMainWindowStays()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/notes.pdf"),
                                    QByteArray("plain text, no PDF object\n").repeated(40));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"notes.pdf"}));

    ClickControl(mainWindow, kRepairButton);
    // The engine's plain box, captioned like every box of the program.
    QVERIFY2(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty(), "no box said why the file was not repaired");
    XDo({"key", "Return"});

    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }));
    QVERIFY(WaitUntil([&] { return VisibleWindows("^Dovrel for Adobe PDF$").isEmpty(); }));
    QVERIFY2(program.WorkspaceCopies().isEmpty(), qPrintable(program.WorkspaceCopies().join(' ')));
    QTest::qWait(500);
    QCOMPARE(VisibleWindows(kProgramCaption), QStringList{mainWindow});
    QCOMPARE(program.Process().state(), QProcess::Running);
    QCOMPARE(WithoutTimes(program.ActivityLog()),
             "<time>  Repair of 1 file\n1-   " + program.Path("src/notes.pdf") + "\n");
}

void tst_nopage_endtoend_xcb::nextFileOntoAFileWithoutAPageLetsThePreviousPagesGo()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/good.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/notes.pdf"), QByteArray("plain text, no PDF object\n"));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"good.pdf", "notes.pdf"}));
    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());

    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, kNextFileButton);
    QVERIFY2(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty(), "no box said why the file was not repaired");
    XDo({"key", "Return"});

    // The Preview now names notes.pdf: good.pdf's copy, and so its pages, must be gone.
    QVERIFY2(WaitUntil([&] { return program.WorkspaceCopies().isEmpty(); }),
             qPrintable(program.WorkspaceCopies().join(' ')));
    QCOMPARE(VisibleWindows(kProgramCaption), QStringList{preview});
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_nopage_endtoend_xcb)
#include "tst_nopage_endtoend_xcb.moc"
