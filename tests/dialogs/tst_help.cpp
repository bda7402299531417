// The help request: only our own viewer is ever started, never the desktop's opener.

#include "dialogs/CAboutDlg.h"
#include "platform/Shell.h"
#include "tst_main_support.h"

#include <QTest>

class tst_help : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void onlyOurViewerIsStarted_data();
    void onlyOurViewerIsStarted();
    void applicationFolderIsReadAfresh();

private:
    std::unique_ptr<MainTestEnvironment> m_env;
    QStringList m_shellCalls; // "file|parameters"
    bool m_bShellSucceeds = true;
};

void tst_help::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
    SetShellOpenFunction([this](const QString& file, const QString& parameters) {
        m_shellCalls += file + "|" + parameters;
        return m_bShellSucceeds;
    });
}

void tst_help::init()
{
    m_shellCalls.clear();
}

void tst_help::onlyOurViewerIsStarted_data()
{
    QTest::addColumn<bool>("viewerStarts");
    QTest::newRow("viewer starts") << true;
    QTest::newRow("viewer cannot start: nothing else is tried") << false;
}

// The document goes to our viewer by its full name; a failed start falls back to nothing, and
// the search path is left alone.
void tst_help::onlyOurViewerIsStarted()
{
    QFETCH(bool, viewerStarts);
    m_bShellSucceeds = viewerStarts;
    const QByteArray path = qgetenv("PATH");
    ShowHelpFile();
    QCOMPARE(m_shellCalls, QStringList{m_env->AppFolder() + "/dovrel-help|" + m_env->AppFolder()
                                       + "/help/Dovrel for Adobe PDF.html"});
    QCOMPARE(qgetenv("PATH"), path);
}

void tst_help::applicationFolderIsReadAfresh()
{
    const QString settings = m_env->Path("config/DovrelPDF.conf");
    const QByteArray before = MainTestEnvironment::ReadBytes(settings);
    MainTestEnvironment::WriteText(settings, "[DovrelPDF]\nFilePath=/opt/elsewhere\n");
    ShowHelpFile();
    MainTestEnvironment::WriteBytes(settings, before);
    QCOMPARE(m_shellCalls, QStringList{"/opt/elsewhere/dovrel-help|/opt/elsewhere/help/Dovrel for Adobe PDF.html"});
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
