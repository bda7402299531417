// The road back from the Preview, driven as a person would on the real Dovrel_Pdf: Browse two
// files, Repair, Back answered Yes. The main window comes back with its rows before the Preview
// goes, the workspace copy is gone, and a second Repair opens the Preview again.

#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14); // main window
const QRect kBackButton(144, 268, 57, 14);   // Preview

// Whether the window is on the screen: mapped, and not gone. Asked of one window, as a search
// through all of them fails when one goes in the middle of it.
bool IsViewable(const QString& window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-id", window});
    xwininfo.waitForFinished(30000);
    return xwininfo.readAllStandardOutput().contains("Map State: IsViewable");
}

} // namespace

class tst_preview_back_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void backReturnsToTheMainWindowAndRepairRunsAgain();
};

void tst_preview_back_endtoend_xcb::backReturnsToTheMainWindowAndRepairRunsAgain()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(5));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"first.pdf", "second.pdf"}));

    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());

    // Back, and Yes to "Do you want to go to previous step ?".
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, kBackButton);
    QVERIFY(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty());
    XDo({"key", "alt+y"});

    // The main window shows itself again before the Preview goes: while the workspace is cleaned
    // (its pause is 2 s) the screen never stands without a window of the program.
    bool windowless = false;
    QVERIFY(WaitUntil([&] {
        const bool mainShown = IsViewable(mainWindow);
        windowless = windowless || (!mainShown && !IsViewable(preview));
        return mainShown && !IsViewable(preview);
    }));
    QVERIFY2(!windowless, "no window of the program was on the screen after Back");
    QVERIFY2(WaitUntil([&] { return program.WorkspaceCopies().isEmpty(); }),
             qPrintable(program.WorkspaceCopies().join(' ')));
    QTest::qWait(500);
    QCOMPARE(program.Process().state(), QProcess::Running);

    // Repair again: the rows are still there (the log gets the numbered list a second time) and
    // the Preview opens on the first file's new copy.
    ClickControl(mainWindow, kRepairButton);
    QVERIFY(!program.WaitForPreview().isEmpty());
    QVERIFY(program.WorkspaceCopies().first().endsWith("/first.pdf"));
    const QString list = "<time>  Repair of 2 files\n1-   " + program.Path("src/first.pdf") + "\n2-   "
                         + program.Path("src/second.pdf") + "\n";
    QCOMPARE(WithoutTimes(program.ActivityLog()), list + "\n" + list);
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_preview_back_endtoend_xcb)
#include "tst_preview_back_endtoend_xcb.moc"
