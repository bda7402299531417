// The file list's Delete key on the real Dovrel_Pdf: it asks as Clear selected does and removes
// the selected row only when the user agrees; with no row selected it asks for one. What is left
// in the list shows in the activity log when Enter starts the repair.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

class tst_list_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void deleteOnTheList_data();
    void deleteOnTheList();
};

void tst_list_endtoend_xcb::deleteOnTheList_data()
{
    QTest::addColumn<QStringList>("keys"); // on the list, before Delete
    QTest::addColumn<QString>("answer");   // to the box Delete raises
    QTest::addColumn<bool>("firstRemoved");

    QTest::newRow("Yes removes the selected row") << QStringList{"Down", "Up"} << QStringLiteral("Return") << true;
    QTest::newRow("No keeps it") << QStringList{"Down", "Up"} << QStringLiteral("Escape") << false;
    QTest::newRow("no row selected: the box asks for one") << QStringList{} << QStringLiteral("Return") << false;
}

void tst_list_endtoend_xcb::deleteOnTheList()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, answer);
    QFETCH(bool, firstRemoved);
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/second.pdf"), DamagedPdf(2));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"first.pdf", "second.pdf"}));
    XDo({"windowfocus", "--sync", mainWindow});
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);

    XDo(QStringList{"key", "--delay", "100"} + keys + QStringList{"Delete"});
    // The program's questions and notices wear its caption without the leading space.
    const QString boxCaption = QStringLiteral("^Dovrel for Adobe PDF$");
    const auto box = [&] { return VisibleWindows(boxCaption); };
    QVERIFY2(WaitUntil([&] { return !box().isEmpty(); }), "Delete raised no box");
    QCOMPARE(WaitForFocus(boxCaption), box().first());
    XDo({"key", answer});
    QVERIFY(WaitUntil([&] { return box().isEmpty(); }));

    XDo({"windowfocus", "--sync", mainWindow});
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    XDo({"key", "Return"});
    const QString second = program.Path("src/second.pdf");
    QVERIFY(WaitUntil([&] { return program.ActivityLog().contains(second); }));
    QCOMPARE(program.ActivityLog().contains(program.Path("src/first.pdf")), !firstRemoved);
}

QTEST_MAIN(tst_list_endtoend_xcb)
#include "tst_list_endtoend_xcb.moc"
