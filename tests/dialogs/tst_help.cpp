// The help request: the search path, the three ways of opening the help, our own help window.

#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
#include "platform/Shell.h"
#include "tst_main_support.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>

namespace {

QList<QTextBrowser*> HelpWindows()
{
    QList<QTextBrowser*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<QTextBrowser*>(widget); viewer && viewer->windowTitle() == kHelpWindowCaption)
            windows += viewer;
    }
    return windows;
}

}  // namespace

class tst_help : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchPathGrowsOnEveryRequest();
    void shellAttemptsStopAtTheFirstSuccess_data();
    void shellAttemptsStopAtTheFirstSuccess();
    void ownHelpWindowShowsTheDocumentAndIsReused();
    void applicationFolderIsReadAfresh();

private:
    QString HelpFolder() const { return m_env->AppFolder() + "/help"; }
    static QString HelpFileName() { return "Dovrel for Adobe PDF.html"; }
    QString HelpFullName() const { return HelpFolder() + "/" + HelpFileName(); }

    std::unique_ptr<MainTestEnvironment> m_env;
    QByteArray m_originalPath;
    QStringList m_shellCalls;
    QString m_strOpenable;  // the one name the shell can open; "" for none
};

void tst_help::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
    m_originalPath = qgetenv("PATH");
    SetShellOpenFunction([this](const QString& file, const QString&) {
        m_shellCalls += file;
        return file == m_strOpenable;
    });
    m_env->WriteText(HelpFullName(),
                     "<html><head><title>Help - Dovrel for Adobe PDF</title></head><body>Repairing files</body></html>");
}

void tst_help::init()
{
    qputenv("PATH", m_originalPath);
    m_shellCalls.clear();
    m_strOpenable = HelpFileName();
}

void tst_help::cleanup()
{
    qDeleteAll(HelpWindows());
}

void tst_help::searchPathGrowsOnEveryRequest()
{
    for (int i = 0; i < 3; ++i)
        ShowHelpFile();
    const QString entry = ":" + HelpFolder();
    QCOMPARE(qEnvironmentVariable("PATH"), QString::fromLocal8Bit(m_originalPath) + entry + entry + entry);
}

void tst_help::shellAttemptsStopAtTheFirstSuccess_data()
{
    QTest::addColumn<QString>("openable");
    QTest::addColumn<int>("shellCalls");
    QTest::addColumn<bool>("ownWindow");
    QTest::newRow("found on the search path") << HelpFileName() << 1 << false;
    QTest::newRow("found in the application folder") << HelpFullName() << 2 << false;
    QTest::newRow("opened by neither") << QString() << 2 << true;
}

void tst_help::shellAttemptsStopAtTheFirstSuccess()
{
    QFETCH(QString, openable);
    QFETCH(int, shellCalls);
    QFETCH(bool, ownWindow);
    m_strOpenable = openable;
    ShowHelpFile();
    const QStringList attempts = {HelpFileName(), HelpFullName()};
    QCOMPARE(m_shellCalls, attempts.mid(0, shellCalls));
    QCOMPARE(HelpWindows().size(), ownWindow ? 1 : 0);
}

void tst_help::ownHelpWindowShowsTheDocumentAndIsReused()
{
    m_strOpenable.clear();
    ShowHelpFile();
    ShowHelpFile();
    QCOMPARE(HelpWindows().size(), 1);
    QTextBrowser* viewer = HelpWindows().first();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->source().toLocalFile(), HelpFullName());
    QVERIFY(viewer->toPlainText().contains("Repairing files"));
}

void tst_help::applicationFolderIsReadAfresh()
{
    const QString settings = m_env->Path("config/DovrelPDF.conf");
    const QByteArray before = MainTestEnvironment::ReadBytes(settings);
    MainTestEnvironment::WriteText(settings, "[DovrelPDF]\nFilePath=/opt/elsewhere\n");
    m_strOpenable = "/opt/elsewhere/help/" + HelpFileName();
    ShowHelpFile();
    MainTestEnvironment::WriteBytes(settings, before);
    QCOMPARE(m_shellCalls.last(), m_strOpenable);
    QVERIFY(qEnvironmentVariable("PATH").endsWith(":/opt/elsewhere/help"));
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
