// With a window captioned "Help - Dovrel for Adobe PDF" on the display, a help request starts
// nothing. Needs an X display: the window is found by its caption, as any program's would be.

#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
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
    void openHelpWindowStartsNothing();
    void ourViewerShowsTheDocumentUnderItsCaption();

private:
    std::unique_ptr<MainTestEnvironment> m_env;
    QStringList m_shellCalls;
};

void tst_help_xcb::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
}

void tst_help_xcb::init()
{
    m_shellCalls.clear();
    SetShellOpenFunction([this](const QString& file, const QString&) {
        m_shellCalls += file;
        return true;
    });
}

void tst_help_xcb::openHelpWindowStartsNothing()
{
    auto helpWindow = std::make_unique<QWidget>();
    helpWindow->setWindowTitle(kHelpWindowCaption);
    helpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(helpWindow.get()));
    QTRY_VERIFY(TopLevelWindowExists(kHelpWindowCaption));

    const QByteArray path = qgetenv("PATH");
    ShowHelpFile();
    QVERIFY(m_shellCalls.isEmpty());
    QCOMPARE(qgetenv("PATH"), path);

    helpWindow.reset();
    QTRY_VERIFY(!TopLevelWindowExists(kHelpWindowCaption));
    ShowHelpFile();
    QCOMPARE(m_shellCalls.size(), 1);
}

// The viewer of the build tree's application folder, started the way the shell starts a program,
// captions its window with the help document's title; a further request then starts nothing.
void tst_help_xcb::ourViewerShowsTheDocumentUnderItsCaption()
{
    const QString viewer = QCoreApplication::applicationDirPath() + "/../../appdir/dovrel-help";
    const QString document = QString::fromLocal8Bit(qgetenv("DOVREL_SOURCE_DIR")) + "/resources/help/Dovrel for Adobe PDF.html";
    QVERIFY2(QFileInfo(viewer).isExecutable(), qPrintable(viewer));
    QVERIFY(QFileInfo::exists(document));

    qint64 pid = 0;
    QVERIFY(QProcess::startDetached(viewer, document.split(' '), {}, &pid));
    auto end = qScopeGuard([pid] { ::kill(pid, SIGTERM); });
    QTRY_VERIFY_WITH_TIMEOUT(TopLevelWindowExists(kHelpWindowCaption), 20000);
    ShowHelpFile();
    QVERIFY(m_shellCalls.isEmpty());
}

QTEST_MAIN(tst_help_xcb)
#include "tst_help_xcb.moc"
