// File > View Log on the real Dovrel_Pdf: the activity log opens read-only in a window of its own,
// and a second View Log brings that window forward instead of opening another. The log opens at
// its newest entry, follows what is added, and is read with the keys.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QFile>
#include <QStandardPaths>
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
    void logOpensAtItsNewestLineAndFollows();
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

// The line above the cursor, selected with the keys and copied.
QString LineAboveCursor()
{
    XDo({"key", "shift+Up"});
    return CopyFromFocus().trimmed();
}

void tst_activity_log_endtoend_xcb::logOpensAtItsNewestLineAndFollows()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    if (QStandardPaths::findExecutable("xclip").isEmpty())
        DOVREL_QSKIP_OR_FAIL("needs xclip");
    DesktopProgram program;
    const QString logFile = program.Path("log/Activity Log.txt");
    QByteArray lines;
    for (int n = 1; n <= 300; ++n)
        lines += "line " + QByteArray::number(n) + "\n";
    MainTestEnvironment::WriteBytes(logFile, lines);
    QVERIFY(!program.Start().isEmpty());
    QVERIFY2(ViewLog(program), "the File menu did not open");
    const QString logWindow = WaitForFocus(kLogCaption);
    QVERIFY2(!logWindow.isEmpty(), "no log window came");
    const auto closeLog = qScopeGuard([&] { XDo({"windowkill", logWindow}); });

    QCOMPARE(LineAboveCursor(), QString("line 300"));
    XDo({"key", "ctrl+Home", "ctrl+End"});
    QCOMPARE(LineAboveCursor(), QString("line 300"));

    // A run adds a line while the view stands at the end: the view moves on to it.
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::Append));
    log.write("line 301\n");
    log.close();
    // Each look selects the line above the cursor and lets it go again, so that the cursor stays
    // where the view put it.
    const auto lookAtLineAboveCursor = [] {
        ClearClipboard();
        XDo({"key", "shift+Up", "ctrl+c"});
        const QString line = ClipboardText().trimmed();
        XDo({"key", "shift+Down"});
        return line;
    };
    QVERIFY2(WaitUntil([&] { return lookAtLineAboveCursor() == "line 301"; }), "the view did not follow the log");
}

QTEST_MAIN(tst_activity_log_endtoend_xcb)
#include "tst_activity_log_endtoend_xcb.moc"
