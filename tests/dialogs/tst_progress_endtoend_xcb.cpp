// The Analysis dialog of the real Dovrel_Pdf, driven as a person would, on a file made of one
// large stream: it names its file, its bar moves part-way through the stream, and while the job
// is paused it says so.

#include "helpers/DesktopDriver.h"
#include "testsupport/LargeImagePdf.h"
#include "tst_main_support.h"

#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14); // main window
const QRect kAnalysisFileName(59, 13, 132, 8);
const QRect kAnalysisState(57, 24, 128, 8);
const QRect kAnalysisBar(20, 36, 171, 12);

// The program's one visible window other than `other`, once there is one; "" when none came.
QString WindowBeside(const QString& other)
{
    QString found;
    WaitUntil([&] {
        const QStringList shown = VisibleWindows(kProgramCaption);
        found = shown.size() == 2 ? (shown[0] == other ? shown[1] : shown[0]) : QString();
        return !found.isEmpty();
    });
    return found;
}

} // namespace

class tst_progress_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void analysisNamesItsFileFollowsTheBytesAndSaysWhenPaused();
};

void tst_progress_endtoend_xcb::analysisNamesItsFileFollowsTheBytesAndSaysWhenPaused()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    // Some 110 MB whose one stream takes the job seconds to check: Pause lands in it.
    const QString source = program.Path("src/large.pdf");
    QVERIFY(WriteLargeImagePdf(source.toStdString(), 3000));
    const QString mainWindow = program.Start({source});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");

    ClickControl(mainWindow, kRepairButton);
    const QString analysis = WindowBeside(mainWindow);
    QVERIFY(!analysis.isEmpty());
    QVERIFY(WaitForFocusOn(analysis));

    // The bar moves through the large stream: part-way, neither empty nor near full.
    const QRect bar = ControlRect(analysis, kAnalysisBar, false);
    QVERIFY(WaitUntil([&] {
        const int filled = FilledPercent(bar);
        return filled >= 5 && filled <= 60;
    }));
    QVERIFY(TextPixels(ControlRect(analysis, kAnalysisFileName, false)) > 0);
    const QRect state = ControlRect(analysis, kAnalysisState, false);
    const QImage running = ScreenArea(state);

    // Pause (it has the focus): the job is held part-way, the bar stands still and the label
    // says something else.
    XDo({"key", "space"});
    QVERIFY(WaitUntil([&] { return ScreenArea(state) != running; }));
    int filled = -1;
    QVERIFY(WaitUntil([&] {
        const int before = filled;
        filled = FilledPercent(bar);
        return filled == before;
    }));
    QVERIFY2(filled >= 5 && filled < 95, qPrintable(QString::number(filled)));

    // Resume: the label says what it said before, and the job goes on to the Preview.
    XDo({"key", "space"});
    QVERIFY(WaitUntil([&] { return ScreenArea(state) == running; }));
    QVERIFY(!program.WaitForPreview().isEmpty());
}

QTEST_MAIN(tst_progress_endtoend_xcb)
#include "tst_progress_endtoend_xcb.moc"
