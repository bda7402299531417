// Starts the real Sweepel program the way Dovrel_Pdf does.
#include "app/AppState.h"
#include "app/WorkspaceCleanup.h"
#include "platform/WindowLookup.h"
#include "tests/platform/TempEnvironment.h"
#include "tests/platform/XcbTestMain.h"

#include <QFileInfo>
#include <QWidget>

class tst_SweepelProgram : public QObject {
    Q_OBJECT

private:
    // A workspace copy in a folder of its own directly in the temporary folder (which Sweepel
    // inherits), handed to Sweepel as the exit cleanup does.
    QString StartSweepelOnCopy(TempEnvironment& env, const QString& folderName)
    {
        env.Set("TMPDIR", env.Folder("tmp"));
        const QString folder = env.Folder("tmp/" + folderName);
        env.WriteFile(folder + "/doc.pdf", "%PDF-1.4");
        // StartSweepel takes no arguments, so these globals and TMPDIR must be set before the
        // call.
        g_strAppFolder = QFileInfo(SWEEPEL_PATH).path();
        g_strWorkFile = folder + "/doc.pdf";
        g_strWorkFolder = folder;
        StartSweepel();
        return folder;
    }

private slots:
    void waitsWhileRepairToolWindowIsOpen()
    {
        TempEnvironment env;
        auto* window = new QWidget;
        window->setWindowTitle(" Dovrel for Adobe PDF");
        window->show();
        // The window must be on screen before Sweepel starts, or Sweepel could find none and
        // delete the copy at once.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QString folder = StartSweepelOnCopy(env, "held");
        // Gives Sweepel four seconds in which it could wrongly delete the copy.
        QTest::qWait(4000);
        QVERIFY(QFileInfo::exists(folder + "/doc.pdf"));

        // With the window gone, Sweepel has ten seconds to remove the file and its folder.
        delete window;
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 10000);
    }

    void keepsFolderThatHoldsOtherFiles()
    {
        TempEnvironment env;
        // A window left from the other test would keep Sweepel waiting, so its disappearance comes
        // first.
        QTRY_VERIFY(!TopLevelWindowExists(" Dovrel for Adobe PDF"));
        const QString folder = env.Folder("tmp/shared");
        // Written before the start, so the folder is not empty once doc.pdf goes.
        env.WriteFile(folder + "/other.txt", "keep");

        StartSweepelOnCopy(env, "shared");
        // The deleted copy shows that Sweepel has acted; checking other.txt earlier would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder + "/doc.pdf"), 10000);
        QVERIFY(QFileInfo::exists(folder + "/other.txt"));
    }
};

DOVREL_XCB_TEST_MAIN(tst_SweepelProgram)
#include "tst_SweepelProgram.moc"
