// Repair of a list whose last added name is of a file deleted since, on the real Dovrel_Pdf: the
// repair goes ahead with the files that are still there, whether the gone file's row was removed
// first or is still listed (then a notice names it and its row goes).

#include "helpers/DesktopDriver.h"
#include "helpers/LogText.h"
#include "tst_main_support.h"

#include <QFile>
#include <QTest>

class tst_vanished_files_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void repairGoesAheadWithTheFilesThatExist_data();
    void repairGoesAheadWithTheFilesThatExist();
};

void tst_vanished_files_endtoend_xcb::repairGoesAheadWithTheFilesThatExist_data()
{
    QTest::addColumn<bool>("rowRemoved");
    QTest::newRow("its row removed with Delete") << true;
    QTest::newRow("its row still listed") << false;
}

void tst_vanished_files_endtoend_xcb::repairGoesAheadWithTheFilesThatExist()
{
    QFETCH(bool, rowRemoved);
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    for (const char* name : {"first.pdf", "second.pdf", "gone.pdf"})
        MainTestEnvironment::WriteBytes(program.Path(QStringLiteral("src/") + name), DamagedPdf(2));
    // Files named at the start are listed as Browse lists them, before the window shows: gone.pdf
    // is the last name taken, and it goes once it is listed.
    const QString mainWindow =
        program.Start({program.Path("src/first.pdf"), program.Path("src/second.pdf"), program.Path("src/gone.pdf")});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(QFile::remove(program.Path("src/gone.pdf")));
    XDo({"windowfocus", "--sync", mainWindow});
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    const QString boxCaption = QStringLiteral("^Dovrel for Adobe PDF$");
    const auto answerBox = [&] {
        if (WaitForFocus(boxCaption).isEmpty())
            return false;
        XDo({"key", "Return"});
        return WaitUntil([&] { return VisibleWindows(boxCaption).isEmpty(); });
    };
    if (rowRemoved) {
        // The list has the focus: down to its last row, Delete, Yes.
        XDo({"key", "--delay", "100", "Down", "Down", "Down", "Delete"});
        QVERIFY2(answerBox(), "Delete asked nothing");
        XDo({"windowfocus", "--sync", mainWindow});
        QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    }
    XDo({"key", "Return"}); // Repair
    if (!rowRemoved)
        QVERIFY2(answerBox(), "no notice named the file that is gone");

    QVERIFY2(!program.WaitForPreview().isEmpty(), "the Preview did not come");
    QVERIFY(program.WorkspaceCopies().first().endsWith("/first.pdf"));
    const QString list = "<time>  Repair of 2 files\n1-   " + program.Path("src/first.pdf") + "\n2-   "
                         + program.Path("src/second.pdf") + "\n";
    QCOMPARE(WithoutTimes(program.ActivityLog()), list);
}

QTEST_MAIN(tst_vanished_files_endtoend_xcb)
#include "tst_vanished_files_endtoend_xcb.moc"
