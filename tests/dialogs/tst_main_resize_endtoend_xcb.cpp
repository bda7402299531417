// The main window grown by the user, on the real Dovrel_Pdf: it takes the size, its Repair button
// follows the bottom-right corner, the Preview opens as large as it, and Back brings the main
// window back as it was left.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14); // main window
const QRect kBackButton(144, 268, 57, 14);   // Preview

} // namespace

class tst_main_resize_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void grownMainWindowAndPreviewKeepOneSize();
};

void tst_main_resize_endtoend_xcb::grownMainWindowAndPreviewKeepOneSize()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/first.pdf"), DamagedPdf(3));
    const QString mainWindow = program.Start({program.Path("src/first.pdf")});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    const QSize templateSize = WindowRect(mainWindow).size();
    const QSize grown = templateSize + QSize(300, 200);
    XDo({"windowsize", "--sync", mainWindow, QString::number(grown.width()), QString::number(grown.height())});
    QVERIFY2(WaitUntil([&] { return WindowRect(mainWindow).size() == grown; }), "the main window kept its size");

    // Repair where the grown window has its button now.
    QVERIFY(WaitForFocusOn(mainWindow));
    const QRect mainPlace = WindowRect(mainWindow);
    const QPoint growth(grown.width() - templateSize.width(), grown.height() - templateSize.height());
    ClickAt(ControlRect(mainWindow, kRepairButton).center() + growth);
    const QString preview = program.WaitForPreview(); // as large as the main window
    QVERIFY2(!preview.isEmpty(), "no Preview as large as the main window came");

    QVERIFY(WaitForFocusOn(preview));
    ClickAt(ControlRect(preview, kBackButton).center() + QPoint(0, growth.y()));
    QVERIFY(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty());
    XDo({"key", "alt+y"});
    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }));
    QCOMPARE(WindowRect(mainWindow), mainPlace);
}

QTEST_MAIN(tst_main_resize_endtoend_xcb)
#include "tst_main_resize_endtoend_xcb.moc"
