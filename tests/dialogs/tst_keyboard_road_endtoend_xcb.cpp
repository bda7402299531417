// The whole road by keys alone, on the real Dovrel_Pdf: Ctrl+O lists two files, Alt+R repairs,
// Alt+N steps to the second file (Next File, done, hands the focus on past the dimmed stepping
// buttons), Tab and Enter on the focused Save All save both, and in the completion dialog Enter
// on the focused Open Folder opens the folder, not OK; Enter on OK then ends the program.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

class tst_keyboard_road_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void wholeRoadByKeys();
};

void tst_keyboard_road_endtoend_xcb::wholeRoadByKeys()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const OpenerStub opener(program);
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(2));
    QDir().mkpath(program.Path("out"));

    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);

    XDo({"key", "ctrl+o"});
    QVERIFY2(!WaitForFocus("^ Open Pdf files$").isEmpty(), "Ctrl+O opened no Open dialog");
    TypeLine(program.Path("src/"));
    TypeLine("\"first.pdf\" \"second.pdf\"");
    QVERIFY(WaitUntil([] { return VisibleWindows("^ Open Pdf files$").isEmpty(); }));

    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    XDo({"key", "alt+r"});
    const QString preview = program.WaitForPreview();
    QVERIFY2(!preview.isEmpty(), "Alt+R started no repair into the Preview");
    QVERIFY(WaitForFocusOn(preview));

    XDo({"key", "alt+n"});
    QVERIFY2(WaitUntil([&] {
                 const QStringList copies = program.WorkspaceCopies();
                 return copies.size() == 1 && copies.first().endsWith("/second.pdf");
             }),
             "Alt+N did not step to the second file");
    // The last file reached, Next File hands the focus on to Back; Tab, past Save Current File,
    // reaches Save All.
    QVERIFY(WaitForFocusOn(preview));
    XDo({"key", "--delay", "100", "Tab", "Tab", "Return"});
    QVERIFY2(!WaitForFocus("^Select the Destination Path$").isEmpty(), "Enter on Save All asked for no folder");
    TypeLine(program.Path("out"));

    QVERIFY2(WaitUntil([&] { return program.ActivityLog().contains("Completed"); }), "the run did not complete");
    const QString completion = WaitForFocus(kProgramCaption);
    QVERIFY(!completion.isEmpty());
    // OK has the focus; before it is Open Folder.
    XDo({"key", "--delay", "100", "shift+Tab", "Return"});
    QVERIFY2(WaitUntil([&] { return QFile::exists(program.Path("opened")); }), "Open Folder did not open the folder");
    QCOMPARE(MainTestEnvironment::ReadBytes(program.Path("opened")),
             QUrl::fromLocalFile(program.Path("out")).toEncoded() + "\n");
    QCOMPARE(program.Process().state(), QProcess::Running);

    XDo({"windowfocus", "--sync", completion});
    XDo({"key", "--delay", "100", "Tab", "Return"});
    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(QDir(program.Path("out")).entryList(QDir::Files), (QStringList{"first.pdf", "second.pdf"}));
}

QTEST_MAIN(tst_keyboard_road_endtoend_xcb)
#include "tst_keyboard_road_endtoend_xcb.moc"
