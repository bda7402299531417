// Files a second start hands to the real Dovrel_Pdf while its Preview is open join the list at
// once: they are logged with the next numbers and Next File steps on to them.

#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14);   // main window
const QRect kNextFileButton(314, 247, 61, 14); // Preview

} // namespace

class tst_handover_preview_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void filesHandedOverJoinTheOpenPreview();
};

void tst_handover_preview_endtoend_xcb::filesHandedOverJoinTheOpenPreview()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        MainTestEnvironment::WriteBytes(program.Path(QStringLiteral("src/") + name), DamagedPdf(2));
    const QString mainWindow = program.Start({program.Path("src/a.pdf")});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());

    QProcess secondStart;
    program.Launch(secondStart, {"src/b.pdf", "src/c.pdf"});
    QVERIFY2(secondStart.waitForFinished(kPatienceMs), "the second start did not end by itself");
    QCOMPARE(secondStart.exitCode(), 0);
    const QString joined = "2-   " + program.Path("src/b.pdf") + "\n3-   " + program.Path("src/c.pdf") + "\n";
    QVERIFY2(WaitUntil([&] { return program.ActivityLog().endsWith(joined); }), qPrintable(program.ActivityLog()));
    QCOMPARE(VisibleWindows(kProgramCaption), QStringList{preview});

    // Next File acts now, and repairs the second file of the list.
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, kNextFileButton);
    QVERIFY2(WaitUntil([&] {
                 const QStringList copies = program.WorkspaceCopies();
                 return copies.size() == 1 && copies.first().endsWith("/b.pdf")
                        && VisibleWindows(kProgramCaption) == QStringList{preview};
             }),
             qPrintable(program.WorkspaceCopies().join(' ')));
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_handover_preview_endtoend_xcb)
#include "tst_handover_preview_endtoend_xcb.moc"
