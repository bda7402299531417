// Files named when the real Dovrel_Pdf starts, as a file manager's "Open with" names them: the
// program starts with them listed (a name relative to where it starts included; a missing file or
// one named twice listed as Browse lists it). A second start hands its files to the running copy,
// which lists them, and ends without a notice. The list shows in the activity log on Repair.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

class tst_open_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void filesOnTheCommandLineAreListed();
    void secondStartHandsItsFilesOver();
};

namespace {

const QRect kRepairButton(425, 269, 57, 14);

// The lines the repair wrote into the activity log once `last` is among them.
QString LoggedOnRepair(DesktopProgram& program, const QString& mainWindow, const QString& last)
{
    ClickControl(mainWindow, kRepairButton);
    WaitUntil([&] { return program.ActivityLog().contains(last); });
    return program.ActivityLog();
}

} // namespace

void tst_open_endtoend_xcb::filesOnTheCommandLineAreListed()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QStringList sources = WriteFirstAndSecond(program.Path("src"));
    const QString& first = sources[0];
    const QString& second = sources[1];

    // The program starts in the scratch folder: "src/second.pdf" names the second file.
    const QString mainWindow = program.Start({first, "src/second.pdf", program.Path("src/missing.pdf"), first});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");

    const QString log = LoggedOnRepair(program, mainWindow, second);
    QVERIFY2(log.contains(first) && log.contains(second), qPrintable(log));
    QVERIFY(log.indexOf(first) < log.indexOf(second));
    QVERIFY(!log.contains("missing.pdf"));
    QCOMPARE(log.count(first), 1);
}

void tst_open_endtoend_xcb::secondStartHandsItsFilesOver()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QStringList sources = WriteFirstAndSecond(program.Path("src"));
    const QString& first = sources[0];
    const QString& second = sources[1];
    const QString mainWindow = program.Start({first});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");

    QProcess secondStart;
    program.Launch(secondStart, {"src/second.pdf", first});
    QVERIFY2(secondStart.waitForFinished(kPatienceMs), "the second start did not end by itself");
    QCOMPARE(secondStart.exitStatus(), QProcess::NormalExit);
    QCOMPARE(secondStart.exitCode(), 0);
    QCOMPARE(VisibleWindows(kProgramCaption), QStringList{mainWindow});
    QCOMPARE(program.Process().state(), QProcess::Running);

    const QString log = LoggedOnRepair(program, mainWindow, second);
    QVERIFY2(log.contains(first) && log.contains(second), qPrintable(log));
    QCOMPARE(log.count(first), 1);
}

QTEST_MAIN(tst_open_endtoend_xcb)
#include "tst_open_endtoend_xcb.moc"
