// The Analysis dialog minimised while its job runs: the window is unmapped as a window manager
// does when it iconifies it, so it never paints, and still the job's return ends its modal run.

#include "dialogs/CProgressBar.h"
#include "dialogs/EngineGlobals.h"
#include "helpers/DesktopDriver.h"
#include "platform/ScriptedMessageBoxes.h"
#include "tst_main_support.h"

#include <QProgressBar>
#include <QTimer>
#include <QWindow>

class tst_analysis_minimised_xcb : public QObject {
    Q_OBJECT

private slots:
    void minimisedDialogEndsWhenTheJobReturns();
};

void tst_analysis_minimised_xcb::minimisedDialogEndsWhenTheJobReturns()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    MainTestEnvironment env;
    ScriptedMessageBoxes boxes;
    SetSingleFileList(env.MakeFile("damaged.pdf", DamagedPdf(400)));

    bool unmapped = false;
    bool stuck = false;
    auto* progress = g_dlgAnalysis->findChild<QProgressBar*>("1024");
    QObject::connect(progress, &QProgressBar::valueChanged, &*g_dlgAnalysis, [&](int value) {
        if (value < 1 || unmapped)
            return;
        unmapped = true;
        // Inside the worker's progress call: the job stops at its next check point until the
        // window is off the screen.
        g_jobControl.RequestHold();
        QTimer::singleShot(0, [] {
            QWindow* window = g_dlgAnalysis->windowHandle();
            XDo({"windowunmap", "--sync", QString::number(window->winId())});
            WaitUntil([window] { return !window->isExposed(); }, 10000);
            g_jobControl.LiftHold();
        });
    });
    // A run that never ends would hang the test: end it by force, and fail.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        g_dlgAnalysis->done(QDialog::Rejected);
    });
    watchdog.start(20000);

    const int endCode = g_dlgAnalysis->exec();

    QVERIFY(unmapped);
    QVERIFY2(!stuck, "the minimised dialog did not end when its job returned");
    QCOMPARE(endCode, int(QDialog::Accepted));
    QCOMPARE(g_bRepairDone, 1);
}

QTEST_MAIN(tst_analysis_minimised_xcb)
#include "tst_analysis_minimised_xcb.moc"
