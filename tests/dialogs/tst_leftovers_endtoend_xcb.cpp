// What a run of the real Dovrel_Pdf leaves behind once it has ended: nothing of its own, neither
// in the temporary folder (the preview's copy, its folder, a half-written output) nor in the
// runtime folder (its lock, its hand-over folder).

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDir>
#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14); // main window
const QRect kExitButton(155, 3, 34, 28);     // Preview's tool bar

// Every entry of the folder, hidden ones too, at any depth.
QStringList EntriesBelow(const QString& folder)
{
    QStringList entries;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        entries += entry.filePath();
        if (entry.isDir() && !entry.isSymLink())
            entries += EntriesBelow(entry.filePath());
    }
    return entries;
}

// Answers Yes to the program's question that has the focus.
void AnswerYes()
{
    QVERIFY(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty());
    XDo({"key", "alt+y"});
}

} // namespace

class tst_leftovers_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void exitFromThePreviewLeavesNothing();
};

void tst_leftovers_endtoend_xcb::exitFromThePreviewLeavesNothing()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"first.pdf"}));
    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());
    QVERIFY(!EntriesBelow(program.Path("runtime")).isEmpty());

    // Exit, and Yes to "Do you want to exit?".
    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, kExitButton);
    AnswerYes();

    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(program.Process().exitCode(), 0);
    QCOMPARE(EntriesBelow(program.Path("tmp")), QStringList());
    QCOMPARE(EntriesBelow(program.Path("runtime")), QStringList());
}

QTEST_MAIN(tst_leftovers_endtoend_xcb)
#include "tst_leftovers_endtoend_xcb.moc"
