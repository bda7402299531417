// One copy of the real Dovrel_Pdf per user, started as a person starts it twice: two starts at
// the same moment, or the second while the first shows its splash. One main window shows; the
// other start says the program is already running, ends, and leaves the running window in front.
// A copy that was killed leaves its lock behind, and the next start takes it over.

#include "helpers/DesktopDriver.h"

#include <QFile>
#include <QTest>

namespace {

const QString kRefusalCaption = QStringLiteral("^Dovrel for Adobe PDF$");

// The program's windows on the display, its splash and menus included (they have no caption).
QStringList ProgramWindows()
{
    const QString found = XDo({"search", "--onlyvisible", "--classname", "^Dovrel_Pdf$"});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

} // namespace

class tst_single_copy_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void secondStartIsRefused_data();
    void secondStartIsRefused();
    void lockOfAKilledCopyDoesNotBlock();
    void minimisedCopyComesForwardWithTheNotice();
};

void tst_single_copy_endtoend_xcb::secondStartIsRefused_data()
{
    QTest::addColumn<bool>("duringSplash");
    QTest::newRow("two starts at the same moment") << false;
    QTest::newRow("the second during the first one's splash") << true;
}

void tst_single_copy_endtoend_xcb::secondStartIsRefused()
{
    QFETCH(bool, duringSplash);
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    QVERIFY2(VisibleWindows(kProgramCaption).isEmpty(), "another copy is on the display");
    DesktopProgram program;
    QProcess first;
    QProcess second;
    program.Launch(first);
    if (duringSplash)
        QVERIFY(WaitUntil([] { return !ProgramWindows().isEmpty() && VisibleWindows(kProgramCaption).isEmpty(); }));
    program.Launch(second);

    QVERIFY2(WaitUntil([] { return VisibleWindows(kRefusalCaption).size() == 1; }), "no start was refused");
    const QString refusal = VisibleWindows(kRefusalCaption).first();
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).size() == 1; }));
    const QString mainWindow = VisibleWindows(kProgramCaption).first();
    XDo({"windowfocus", "--sync", refusal});
    XDo({"key", "Return"});

    // The refused start ends; the running one stays, alone, its window in front.
    QVERIFY(WaitUntil([&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; }));
    QProcess& refused = first.state() == QProcess::NotRunning ? first : second;
    QProcess& running = &refused == &first ? second : first;
    QCOMPARE(refused.exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused.exitCode(), 0);
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    QCOMPARE(VisibleWindows(kProgramCaption), QStringList{mainWindow});
    QCOMPARE(running.state(), QProcess::Running);
    if (duringSplash)
        QCOMPARE(&running, &first);
    running.kill();
    running.waitForFinished();
}

void tst_single_copy_endtoend_xcb::lockOfAKilledCopyDoesNotBlock()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    QVERIFY2(!program.Start().isEmpty(), "the program did not show its main window alone");
    program.Process().kill();
    QVERIFY(program.Process().waitForFinished());
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).isEmpty(); }));
    QVERIFY2(QFile::exists(program.Path("runtime/Dovrel_Pdf.lock")), "the killed copy left no lock");

    QVERIFY2(!program.Start().isEmpty(), "the start after the killed copy did not show its main window");
    QVERIFY(VisibleWindows(kRefusalCaption).isEmpty());
}

// A second start without files while the running copy is minimised: the running window is shown
// again while the notice says why no second one opens, not only once it is answered.
void tst_single_copy_endtoend_xcb::minimisedCopyComesForwardWithTheNotice()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    XDo({"windowminimize", "--sync", mainWindow});
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).isEmpty(); }));

    QProcess second;
    program.Launch(second);
    QVERIFY2(WaitUntil([] { return VisibleWindows(kRefusalCaption).size() == 1; }), "the start was not refused");
    QVERIFY2(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }),
             "the running window stayed minimised behind the notice");
    XDo({"windowfocus", "--sync", VisibleWindows(kRefusalCaption).first()});
    XDo({"key", "Return"});
    QVERIFY(second.waitForFinished(kPatienceMs));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
}

QTEST_MAIN(tst_single_copy_endtoend_xcb)
#include "tst_single_copy_endtoend_xcb.moc"
