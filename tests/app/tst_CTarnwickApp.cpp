#include "app/AutomationServer.h"
#include "app/CTarnwickApp.h"

#include "AppTestEnvironment.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/WindowLookup.h"
#include "tests/platform/XcbTestMain.h"

#include <QWidget>

// Stands in for the main window: the tests only need to know whether start-up reached it.
static int s_nMainWindowRuns = 0;
static int RunMainWindowStandIn()
{
    ++s_nMainWindowRuns;
    return 0;
}

class tst_CTarnwickApp : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so each count starts from
    // zero.
    void init() { s_nMainWindowRuns = 0; }

    void refusesToRunBesideAnyWindowWithTheTitle_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden, as the main window behind the Preview") << true;
    }

    void refusesToRunBesideAnyWindowWithTheTitle()
    {
        QFETCH(bool, hidden);
        AppTestEnvironment env;
        env.Set("XDG_DATA_HOME", env.Folder("data"));
        QWidget running;
        // The title begins with a space, unlike the message box's caption checked below.
        running.setWindowTitle(" Dovrel for Adobe PDF");
        running.show();
        // The window must have reached the X server before the second row hides it; hiding unmaps
        // it but leaves it there to be found by its title.
        QVERIFY(QTest::qWaitForWindowExposed(&running));
        if (hidden)
            running.hide();
        ScriptedMessageBoxes boxes;

        CTarnwickApp(RunMainWindowStandIn).InitInstance();

        const QList<ScriptedMessageBoxes::Box> shown = boxes.Boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].owner, nullptr);
        QCOMPARE(shown[0].text, QString("Dovrel For Adobe PDF is already running"));
        QCOMPARE(shown[0].caption, QString("Dovrel for Adobe PDF"));
        QCOMPARE(shown[0].icon, MsgIcon::Information);
        QCOMPARE(shown[0].buttons, MsgButtons::Ok);
        QCOMPARE(s_nMainWindowRuns, 0);
        QVERIFY(!QFile::exists(AutomationServiceFilePath()));
    }

    void normalStartReadsSettingsAndRunsMainWindow()
    {
        AppTestEnvironment env;
        env.Set("XDG_DATA_HOME", env.Folder("data"));
        env.WriteSettings("FilePath=/opt/dovrel");
        ScriptedMessageBoxes boxes;
        // The window of the tests before may take a moment to go.
        QTRY_VERIFY(!TopLevelWindowExists(" Dovrel for Adobe PDF"));

        CTarnwickApp(RunMainWindowStandIn).InitInstance();

        QCOMPARE(boxes.Boxes().size(), 0);
        QCOMPARE(s_nMainWindowRuns, 1);
        // The environment cleared this global, so the value can only have been set during the
        // start.
        QCOMPARE(g_strAppFolder, QString("/opt/dovrel"));
        // Nothing is written into the user's home: the package installs the registration.
        QCOMPARE(AutomationServiceFilePath(), env.Folder("data") + "/dbus-1/services/Tarnwick.Application.service");
        QVERIFY(!QFile::exists(AutomationServiceFilePath()));
        // Stricter than the check before it: not even the dbus-1 folders on the way to the service
        // file may be created.
        QVERIFY(QDir(env.Folder("data")).isEmpty());
    }
};

DOVREL_XCB_TEST_MAIN(tst_CTarnwickApp)
#include "tst_CTarnwickApp.moc"
