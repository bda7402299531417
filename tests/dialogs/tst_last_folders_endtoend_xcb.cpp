// The folders the user last worked in outlive the program, on the real Dovrel_Pdf: a first run
// browses "src" and saves into "out"; after a restart the Open dialog opens in "src" (a bare file
// name is found there) and the folder picker in "out" (Return alone saves there).

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

class tst_last_folders_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void lastFoldersKeptAcrossARestart();
};

namespace {

// Repairs the listed files and saves them all through the Preview, typing this text into the
// folder picker; the program ends with the completion dialog's OK.
void RepairAndSaveAll(DesktopProgram& program, const QString& mainWindow, const QString& typedFolder)
{
    const qsizetype completions = program.ActivityLog().count("Completed");
    ClickControl(mainWindow, QRect(425, 269, 57, 14)); // Repair
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, QRect(409, 268, 73, 14)); // Save All
    QVERIFY(!WaitForFocus("^Select the Destination Path$").isEmpty());
    TypeLine(typedFolder);
    // The completion dialog writes its line first; then it is the one window left.
    QVERIFY(WaitUntil([&] { return program.ActivityLog().count("Completed") > completions; }, kPatienceMs));
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).size() == 1; }));
    QVERIFY(!WaitForFocus(kProgramCaption).isEmpty());
    XDo({"key", "Return"});
    QVERIFY(program.Process().waitForFinished(kPatienceMs));
}

} // namespace

void tst_last_folders_endtoend_xcb::lastFoldersKeptAcrossARestart()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    // Without a kept destination the picker would open in the home folder.
    QDir().mkpath(program.Path("home"));
    qputenv("HOME", program.Path("home").toLocal8Bit());
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(2));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(3));

    QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"first.pdf"}));
    RepairAndSaveAll(program, mainWindow, program.Path("out"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo::exists(program.Path("out/first.pdf")));

    mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not start again");
    QVERIFY(program.Browse({"second.pdf"}, QString()));
    RepairAndSaveAll(program, mainWindow, QString());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo::exists(program.Path("out/second.pdf")));
    QCOMPARE(FilesBelow(program.Path("home")), QStringList());
}

QTEST_MAIN(tst_last_folders_endtoend_xcb)
#include "tst_last_folders_endtoend_xcb.moc"
