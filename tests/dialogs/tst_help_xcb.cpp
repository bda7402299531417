// The help window on a real X display: a help request while it is open starts nothing and brings
// it to the front; our viewer, started as the shell starts it, shows the document, or its own
// message when the document is missing, always under the caption "Help - Dovrel for Adobe PDF",
// and two requests give one window. Other programs find the window by that caption.

#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
#include "helpers/DesktopDriver.h"
#include "platform/Shell.h"
#include "platform/WindowLookup.h"
#include "tst_main_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <csignal>

class tst_help_xcb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openHelpWindowComesToTheFront();
    void ourViewerOpensOnceUnderItsCaption_data();
    void ourViewerOpensOnceUnderItsCaption();
    void viewerFindsWithItsKeysAndClosesWithEscapeOrCtrlW();

private:
    std::unique_ptr<MainTestEnvironment> m_env;
    QStringList m_shellCalls;
    QList<qint64> m_viewers;
};

void tst_help_xcb::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
}

// The shell is recorded; a start of a program is done as the shell does it (detached, the
// parameter text split at spaces), so the real viewer runs.
void tst_help_xcb::init()
{
    m_shellCalls.clear();
    SetShellOpenFunction([this](const QString& file, const QString& parameters) {
        m_shellCalls += file;
        qint64 pid = 0;
        if (!QFileInfo(file).isExecutable() || !QProcess::startDetached(file, parameters.split(' '), {}, &pid))
            return false;
        m_viewers += pid;
        return true;
    });
}

void tst_help_xcb::cleanup()
{
    for (qint64 pid : std::as_const(m_viewers))
        ::kill(pid_t(pid), SIGTERM);
    m_viewers.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!TopLevelWindowExists(kHelpWindowCaption), kPatienceMs);
}

void tst_help_xcb::openHelpWindowComesToTheFront()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    QWidget helpWindow;
    helpWindow.setWindowTitle(kHelpWindowCaption);
    helpWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&helpWindow));
    QWidget other;
    other.setWindowTitle("in front");
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_COMPARE(XDo({"getwindowfocus"}).toULongLong(), other.winId());

    const QByteArray path = qgetenv("PATH");
    ShowHelpFile();
    QVERIFY(m_shellCalls.isEmpty());
    QCOMPARE(qgetenv("PATH"), path);
    QTRY_COMPARE(XDo({"getwindowfocus"}).toULongLong(), helpWindow.winId());
}

void tst_help_xcb::ourViewerOpensOnceUnderItsCaption_data()
{
    QTest::addColumn<bool>("documentThere");
    QTest::newRow("the help document") << true;
    QTest::newRow("document missing: the viewer's message") << false;
}

// The viewer of the build tree's application folder; without the document, an application
// folder of its own that holds only the viewer.
void tst_help_xcb::ourViewerOpensOnceUnderItsCaption()
{
    QFETCH(bool, documentThere);
    const QString builtFolder = QDir(QCoreApplication::applicationDirPath() + "/../../appdir").canonicalPath();
    QVERIFY2(QFileInfo(builtFolder + "/dovrel-help").isExecutable(), qPrintable(builtFolder));
    QString appFolder = builtFolder;
    if (!documentThere) {
        appFolder = m_env->Path("viewer-only");
        QDir().mkpath(appFolder);
        QFile::link(builtFolder + "/dovrel-help", appFolder + "/dovrel-help");
    }
    const QString settings = m_env->Path("config/DovrelPDF.conf");
    const QByteArray before = MainTestEnvironment::ReadBytes(settings);
    MainTestEnvironment::WriteText(settings, "[DovrelPDF]\nFilePath=" + appFolder + "\n");
    auto restore = qScopeGuard([&] { MainTestEnvironment::WriteBytes(settings, before); });

    ShowHelpFile();
    QCOMPARE(m_shellCalls, QStringList{appFolder + "/dovrel-help"});
    QTRY_VERIFY_WITH_TIMEOUT(TopLevelWindowExists(kHelpWindowCaption), kPatienceMs);

    // The second request finds the window: no second viewer.
    ShowHelpFile();
    QCOMPARE(m_shellCalls.size(), 1);
    QTest::qWait(500);
    QCOMPARE(FindTopLevelWindows(kHelpWindowCaption).size(), size_t(1));
}

// The viewer driven by its keys: Ctrl+F and a word select its first place in the document (Ctrl+C
// then copies it), Escape closes the find field and then the window; Ctrl+W closes it too.
void tst_help_xcb::viewerFindsWithItsKeysAndClosesWithEscapeOrCtrlW()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    const QString builtFolder = QDir(QCoreApplication::applicationDirPath() + "/../../appdir").canonicalPath();
    const QStringList document = QString(builtFolder + "/help/Dovrel for Adobe PDF.html").split(' ');
    for (const QString& close : {QStringLiteral("Escape"), QStringLiteral("ctrl+w")}) {
        QProcess viewer;
        viewer.start(builtFolder + "/dovrel-help", document);
        const QString window = WaitForFocus("^" + kHelpWindowCaption + "$");
        QVERIFY2(!window.isEmpty(), "the help window did not come");
        if (close == "Escape") {
            XDo({"key", "ctrl+f"});
            TypeLine(QStringLiteral("password"));
            XDo({"key", "Escape"});
            QCOMPARE(CopyFromFocus().trimmed().toLower(), QString("password"));
        }
        XDo({"key", close});
        QVERIFY2(viewer.waitForFinished(kPatienceMs), qPrintable(close + " did not close the window"));
        QCOMPARE(viewer.exitCode(), 0);
    }
}

QTEST_MAIN(tst_help_xcb)
#include "tst_help_xcb.moc"
