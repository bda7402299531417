// Runs the real Dovrel_Pdf program.
#include "CloseWindows.h"
#include "tests/platform/TempEnvironment.h"
#include "tests/platform/XcbTestMain.h"

#include <QProcess>

namespace {

// How long a step may take on a busy machine before the test gives up; it costs nothing when
// the step comes sooner.
constexpr int kPatienceMs = 120000;

} // namespace

class tst_DovrelPdfProgram : public QObject {
    Q_OBJECT

private:
    // The programs get settings and a data folder of their own, and an X display.
    void Prepare(QProcess& process, const TempEnvironment& env, const QString& platform)
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("XDG_CONFIG_HOME", env.Folder("config"));
        variables.insert("XDG_DATA_HOME", env.Folder("data"));
        variables.insert("QT_QPA_PLATFORM", platform);
        process.setProcessEnvironment(variables);
        process.setProgram(DOVREL_PDF_PATH);
    }

private slots:
    void registrationSwitchesEndWithoutWindow()
    {
        TempEnvironment env;
        const QString service = env.Folder("data/dbus-1/services") + "/Tarnwick.Application.service";
        QProcess program;
        Prepare(program, env, "offscreen");

        program.setArguments({"/Regserver"});
        program.start();
        QVERIFY(program.waitForFinished(kPatienceMs));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(env.ReadFile(service).contains("Exec='" DOVREL_PDF_PATH "' -Embedding\n"));

        program.setArguments({"-unregserver"});
        program.start();
        QVERIFY(program.waitForFinished(kPatienceMs));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(service));
    }

    void secondCopyRefusesWithMessageAndEnds()
    {
        TempEnvironment env;
        QProcess first;
        QProcess second;
        Prepare(first, env, "xcb");
        Prepare(second, env, "xcb");

        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(TopLevelWindowExists(" Dovrel for Adobe PDF"), kPatienceMs);
        second.start();
        // Answer the box the way a user closes it; a request that comes while the box is still
        // being set up can go unheeded, so ask again until the program has ended.
        int asked = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (asked += CloseWindowsTitled("Dovrel for Adobe PDF"), second.state() == QProcess::NotRunning), kPatienceMs);
        QVERIFY(asked > 0);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(kPatienceMs);
    }
};

DOVREL_XCB_TEST_MAIN(tst_DovrelPdfProgram)
#include "tst_DovrelPdfProgram.moc"
