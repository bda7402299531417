// The whole road of the desktop program, driven as a person would: the real Dovrel_Pdf of the
// build tree runs on the X display, and xdotool types and clicks into it, from Browse through
// Repair, the Preview's Next File and Save All to the completion dialog's OK. Afterwards the
// destination holds the repaired files, the activity log its lines, the workspace no copy, and
// the program has ended with exit code 0.

#include "dialogs/MainMenu.h"
#include "engine/EngineGlobals.h"
#include "skin/DialogUnits.h"
#include "tst_main_support.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kCaption = QStringLiteral("^ Dovrel for Adobe PDF$");

// Runs xdotool with these arguments; its standard output, trimmed.
QString XDo(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(30000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// The visible top-level windows whose caption matches the pattern.
QStringList VisibleWindows(const QString& captionPattern)
{
    const QString found = XDo({"search", "--onlyvisible", "--name", captionPattern});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// Handles events and waits until done() holds or the time is up; returns done().
template <typename Predicate>
bool WaitUntil(Predicate done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(50);
    return done();
}

// The client origin of a window on the screen (no window manager: the window's own position).
QPoint OriginOf(const QString& window)
{
    const QStringList values = XDo({"getwindowgeometry", "--shell", window}).split('\n');
    QPoint origin;
    for (const QString& line : values) {
        if (line.startsWith("X="))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            origin.setY(line.mid(2).toInt());
    }
    return origin;
}

// Clicks the middle of a control given by its template place (dialog units) in a window whose
// client area starts clientTop pixels below the window's top.
void ClickControl(const QString& window, int clientTop, QRect dlu)
{
    const QRect place = BaseUnitsOf(DialogFont()).ToPixels(dlu);
    const QPoint at = OriginOf(window) + place.center() + QPoint(0, clientTop);
    XDo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    XDo({"click", "1"});
}

void TypeLine(const QString& text)
{
    XDo({"type", "--delay", "20", text});
    XDo({"key", "Return"});
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files += it.next();
    return files;
}

}  // namespace

class tst_save_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void browseRepairPreviewSaveAllAndFinish();
};

void tst_save_endtoend_xcb::browseRepairPreviewSaveAllAndFinish()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("needs xdotool");
    // The build tree's application folder: build/appdir, beside build/tests/dialogs.
    const QString appFolder = QDir(QCoreApplication::applicationDirPath() + "/../../appdir").canonicalPath();
    QVERIFY2(QFileInfo::exists(appFolder + "/Dovrel_Pdf"), qPrintable(appFolder));
    QVERIFY2(VisibleWindows(kCaption).isEmpty(), "another copy of the program is on the display");

    QTemporaryDir root;
    for (const char* folder : {"config", "src", "out", "tmp", "log", "runtime"})
        QDir(root.path()).mkpath(folder);
    MainTestEnvironment::WriteText(root.filePath("config/DovrelPDF.conf"),
                                   "[DovrelPDF]\nFilePath=" + appFolder + "\nLogPath=" + root.filePath("log") + "\n");
    const QStringList sources = {root.filePath("src/first.pdf"), root.filePath("src/second.pdf")};
    MainTestEnvironment::WriteBytes(sources[0], DamagedPdf(3));
    MainTestEnvironment::WriteBytes(sources[1], DamagedPdf(5));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("TMPDIR", root.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root.path());
    program.start(appFolder + "/Dovrel_Pdf", {});
    auto stopProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    QVERIFY(WaitUntil([] { return VisibleWindows(kCaption).size() == 1; }));

    // The client area starts below the menu bar, as the program lays its windows out.
    QWidget probe;
    const int menuHeight = CreateMenu135(&probe)->sizeHint().height();
    const QString mainWindow = VisibleWindows(kCaption).first();

    // Browse through the menu, then the file dialog: folder first, then both names.
    XDo({"windowfocus", "--sync", mainWindow});
    XDo({"key", "alt+f"});
    QTest::qWait(300);
    XDo({"key", "Return"});
    QVERIFY(WaitUntil([] { return !VisibleWindows("Open Pdf files").isEmpty(); }));
    QTest::qWait(300);
    TypeLine(root.filePath("src/"));
    QTest::qWait(300);
    TypeLine("\"first.pdf\" \"second.pdf\"");
    QVERIFY(WaitUntil([] { return VisibleWindows("Open Pdf files").isEmpty(); }));

    // Repair: the Analysis dialog repairs the first file, then the Preview takes over.
    ClickControl(mainWindow, menuHeight, QRect(425, 269, 57, 14));
    const QString workspace = root.filePath("tmp");
    auto copies = [&] { return FilesBelow(workspace); };
    QVERIFY(WaitUntil([&] { return copies().size() == 1 && VisibleWindows(kCaption).size() == 1
                                   && VisibleWindows(kCaption).first() != mainWindow; }));
    const QString preview = VisibleWindows(kCaption).first();
    const QString firstCopy = copies().first();
    QVERIFY(firstCopy.endsWith("/first.pdf"));

    // Next File: the second file's copy replaces the first one.
    QTest::qWait(500);
    ClickControl(preview, menuHeight, QRect(314, 247, 61, 14));
    QVERIFY(WaitUntil([&] { return copies().size() == 1 && copies().first().endsWith("/second.pdf"); }));

    // Save All into the destination; the completion dialog follows the run's final wait.
    QTest::qWait(500);
    ClickControl(preview, menuHeight, QRect(409, 268, 73, 14));
    QVERIFY(WaitUntil([] { return !VisibleWindows("Select the Destination Path").isEmpty(); }));
    QTest::qWait(300);
    TypeLine(root.filePath("out"));
    const QString logFile = root.filePath("log/Activity Log.txt");
    QVERIFY(WaitUntil([&] { return MainTestEnvironment::ReadBytes(logFile).contains("Completed"); }, 60000));
    QVERIFY(WaitUntil([] { return VisibleWindows(kCaption).size() == 1; }));
    const QString completion = VisibleWindows(kCaption).first();
    QTest::qWait(300);
    XDo({"windowfocus", "--sync", completion});
    XDo({"key", "Return"});

    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The destination holds a save-mode repair of each source.
    const QString references = root.filePath("references/");
    QDir().mkpath(references);
    g_bSaveMode = 1;
    g_strDestFolder = references.toStdString();
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        QCOMPARE(g_repair.RepairFile(source.toStdString()), 1);
        QCOMPARE(MainTestEnvironment::ReadBytes(root.filePath("out/" + name)),
                 MainTestEnvironment::ReadBytes(references + name));
    }
    QCOMPARE(QDir(root.filePath("out")).entryList(QDir::Files), (QStringList{"first.pdf", "second.pdf"}));

    QCOMPARE(MainTestEnvironment::ReadBytes(logFile),
             "1-   " + sources[0].toUtf8() + "\r\n"
             "2-   " + sources[1].toUtf8() + "\r\n"
             "\r\n\r\n"
             "******************* Repairing Completed successfully***********************************");
    // No workspace copy is left; only the newest copy's folder stays, empty.
    QVERIFY2(copies().isEmpty(), qPrintable(copies().join(' ')));
}

QTEST_MAIN(tst_save_endtoend_xcb)
#include "tst_save_endtoend_xcb.moc"
