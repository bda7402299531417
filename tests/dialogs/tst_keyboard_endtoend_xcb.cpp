// The main window from the keyboard alone, on the real Dovrel_Pdf: after Browse the file list has
// the focus, and Tab, Shift+Tab and Ctrl+Tab leave it for the window's other controls (the grey
// Save buttons, which do nothing here, passed by), while Enter on the list starts the repair.
// Each key road ends in the window it opens.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

class tst_keyboard_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void keysFromTheFileList_data();
    void keysFromTheFileList();
};

void tst_keyboard_endtoend_xcb::keysFromTheFileList_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("opens"); // caption pattern of the window the keys open
    QTest::addColumn<bool>("repairs");

    const QString tab = QStringLiteral("Tab");
    // The focus order after the list: Browse, Clear selected, Clear All, Repair, then the tool
    // buttons Open, Help, About Us, Exit.
    QTest::newRow("Enter on the list starts the repair") << QStringList{"Return"} << kProgramCaption << true;
    QTest::newRow("Tab leaves the list and reaches Repair")
        << QStringList{tab, tab, tab, tab, "space"} << kProgramCaption << true;
    QTest::newRow("Tab passes the grey Save buttons by on its way to About Us")
        << QStringList{tab, tab, tab, tab, tab, tab, tab, "space"} << kProgramCaption << false;
    QTest::newRow("Ctrl+Tab leaves the list for Browse")
        << QStringList{"ctrl+Tab", "space"} << QStringLiteral("^ Open Pdf files$") << false;
    QTest::newRow("Shift+Tab leaves the list backwards for Exit")
        << QStringList{"shift+Tab", "space"} << QStringLiteral("^Dovrel for Adobe PDF$") << false;
}

namespace {

// One try of a key road on a fresh program: "" when the window came, else what went wrong.
QString TryKeys(const QStringList& keys, const QString& opens, bool repairs)
{
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(2));
    const QString mainWindow = program.Start();
    if (mainWindow.isEmpty())
        return QStringLiteral("the program did not show its main window alone");
    if (!program.Browse({"first.pdf", "second.pdf"}))
        return QStringLiteral("Browse did not list the files");
    XDo({"windowfocus", "--sync", mainWindow});
    if (WaitForFocus(kProgramCaption) != mainWindow)
        return QStringLiteral("the main window did not get the focus");

    XDo(QStringList{"key", "--delay", "100"} + keys);

    const auto opened = [&] {
        QStringList windows = VisibleWindows(opens);
        windows.removeAll(mainWindow);
        return windows;
    };
    if (!WaitUntil([&] { return !opened().isEmpty(); }))
        return "nothing captioned " + opens + " opened";
    // The repair writes the files into the activity log as it starts; the other windows are modal,
    // so no repair can start behind them.
    const auto repairStarted = [&] { return program.ActivityLog().contains(program.Path("src/first.pdf")); };
    if (repairs ? !WaitUntil(repairStarted) : repairStarted())
        return repairs ? QStringLiteral("no repair started") : QStringLiteral("a repair started");
    return {};
}

} // namespace

void tst_keyboard_endtoend_xcb::keysFromTheFileList()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, opens);
    QFETCH(bool, repairs);
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    // A program slowed down by a sanitizer on a loaded machine can drop keys that come while the
    // Open dialog is still going: a road has to fail twice, on two fresh programs, to fail.
    QString failure = TryKeys(keys, opens, repairs);
    if (!failure.isEmpty()) {
        qWarning("first try: %s", qPrintable(failure));
        failure = TryKeys(keys, opens, repairs);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_MAIN(tst_keyboard_endtoend_xcb)
#include "tst_keyboard_endtoend_xcb.moc"
