// File > View Log on the real Dovrel_Pdf: the activity log opens read-only in a window of its own,
// and a second View Log brings that window forward instead of opening another.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QString kLogCaption = QStringLiteral("^Activity Log - Dovrel for Adobe PDF$");

// File > View Log, by keys: the grey save items are passed by.
bool ViewLog(DesktopProgram& program)
{
    if (!program.OpenFileMenu())
        return false;
    XDo({"key", "Down", "Return"});
    return true;
}

} // namespace

class tst_activity_log_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void viewLogShowsTheLogOnce();
};

void tst_activity_log_endtoend_xcb::viewLogShowsTheLogOnce()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("log/Activity Log.txt"),
                                    "2026-12-16 09:30:12  Repair of 1 file\n1-   /in/a.pdf\n");
    const QString mainWindow = program.Start();
    QVERIFY(!mainWindow.isEmpty());

    QVERIFY2(ViewLog(program), "the File menu did not open");
    QVERIFY2(WaitUntil([] { return VisibleWindows(kLogCaption).size() == 1; }), "no log window came");
    const QString logWindow = VisibleWindows(kLogCaption).first();
    const auto closeLog = qScopeGuard([&] { XDo({"windowkill", logWindow}); });
    QVERIFY2(ViewLog(program), "the File menu did not open again");
    QVERIFY(WaitForFocus(kLogCaption) == logWindow);
    QTest::qWait(1000);
    QCOMPARE(VisibleWindows(kLogCaption), QStringList{logWindow});
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_activity_log_endtoend_xcb)
#include "tst_activity_log_endtoend_xcb.moc"
