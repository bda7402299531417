// The whole road of the desktop program, driven as a person would: the real Dovrel_Pdf of the
// build tree runs on the X display, and xdotool types and clicks into it, from Browse through
// Repair, the Preview's Next File and Save All to the completion dialog's OK. Afterwards the
// destination holds the repaired files, the activity log its lines, the workspace no copy, and
// the program has ended with exit code 0.

#include "dialogs/EngineGlobals.h"
#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "tst_main_support.h"

#include <QTest>

class tst_save_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void browseRepairPreviewSaveAllAndFinish();
};

void tst_save_endtoend_xcb::browseRepairPreviewSaveAllAndFinish()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QStringList sources = {program.Path("src/first.pdf"), program.Path("src/second.pdf")};
    MainTestEnvironment::WriteBytes(sources[0], DamagedPdf(3));
    MainTestEnvironment::WriteBytes(sources[1], DamagedPdf(5));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"first.pdf", "second.pdf"}));

    // Repair: the Analysis dialog repairs the first file, then the Preview takes over.
    ClickControl(mainWindow, QRect(425, 269, 57, 14));
    auto copies = [&] { return program.WorkspaceCopies(); };
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());
    const QString firstCopy = copies().first();
    QVERIFY(firstCopy.endsWith("/first.pdf"));

    // Next File: the second file's copy replaces the first one.
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, QRect(314, 247, 61, 14));
    QVERIFY(WaitUntil([&] { return copies().size() == 1 && copies().first().endsWith("/second.pdf"); }));

    // Save All into the destination; the completion dialog follows the run's final wait.
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, QRect(409, 268, 73, 14));
    QVERIFY(!WaitForFocus("^Select the Destination Path$").isEmpty());
    TypeLine(program.Path("out"));
    QVERIFY(WaitUntil([&] { return program.ActivityLog().contains("Completed"); }, kPatienceMs));
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).size() == 1; }));
    const QString completion = VisibleWindows(kProgramCaption).first();
    QCOMPARE(WaitForFocus(kProgramCaption), completion);
    XDo({"key", "Return"});

    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(program.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process().exitCode(), 0);

    // The destination holds a save-mode repair of each source.
    const QString references = program.Path("references/");
    QDir().mkpath(references);
    g_bSaveMode = 1;
    g_strDestFolder = references.toStdString();
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        QCOMPARE(g_repair.RepairFile(source.toStdString()), 1);
        QCOMPARE(MainTestEnvironment::ReadBytes(program.Path("out/" + name)),
                 MainTestEnvironment::ReadBytes(references + name));
    }
    QCOMPARE(QDir(program.Path("out")).entryList(QDir::Files), (QStringList{"first.pdf", "second.pdf"}));

    QCOMPARE(WithoutTimes(program.ActivityLog()),
             "<time>  Repair of 2 files\n"
             "1-   "
                 + sources[0]
                 + "\n"
                   "2-   "
                 + sources[1]
                 + "\n"
                   "\n"
                   "<time>  Save All into "
                 + program.Path("out")
                 + "\n"
                   "Saved:       "
                 + program.Path("out/first.pdf")
                 + "\n"
                   "Saved:       "
                 + program.Path("out/second.pdf")
                 + "\n"
                   "******************* Repairing Completed successfully***********************************\n");
    // No workspace copy is left; only the newest copy's folder stays, empty.
    QVERIFY2(copies().isEmpty(), qPrintable(copies().join(' ')));
}

QTEST_MAIN(tst_save_endtoend_xcb)
#include "tst_save_endtoend_xcb.moc"
