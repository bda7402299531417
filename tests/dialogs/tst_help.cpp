// The help request: the search path and the three ways of opening the help.

#include "dialogs/CAboutDlg.h"
#include "platform/Shell.h"
#include "tst_main_support.h"

#include <QTest>

class tst_help : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void searchPathGrowsOnEveryRequest();
    void shellAttemptsStopAtTheFirstSuccess_data();
    void shellAttemptsStopAtTheFirstSuccess();
    void applicationFolderIsReadAfresh();

private:
    QString HelpFolder() const { return m_env->AppFolder() + "/help"; }
    static QString HelpFileName() { return "Dovrel for Adobe PDF.html"; }
    QString HelpFullName() const { return HelpFolder() + "/" + HelpFileName(); }

    std::unique_ptr<MainTestEnvironment> m_env;
    QByteArray m_originalPath;
    QStringList m_shellCalls;  // "file|parameters"
    QString m_strOpenable;     // the one name the shell can open; "" for none
};

void tst_help::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
    m_originalPath = qgetenv("PATH");
    SetShellOpenFunction([this](const QString& file, const QString& parameters) {
        m_shellCalls += file + "|" + parameters;
        return file == m_strOpenable;
    });
}

void tst_help::init()
{
    qputenv("PATH", m_originalPath);
    m_shellCalls.clear();
    m_strOpenable = HelpFileName();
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
    QTest::newRow("found on the search path") << HelpFileName() << 1;
    QTest::newRow("found in the application folder") << HelpFullName() << 2;
    QTest::newRow("opened by neither: our viewer") << QString() << 3;
}

void tst_help::shellAttemptsStopAtTheFirstSuccess()
{
    QFETCH(QString, openable);
    QFETCH(int, shellCalls);
    m_strOpenable = openable;
    ShowHelpFile();
    const QStringList attempts = {HelpFileName() + "|", HelpFullName() + "|",
                                  m_env->AppFolder() + "/dovrel-help|" + HelpFullName()};
    QCOMPARE(m_shellCalls, attempts.mid(0, shellCalls));
}

void tst_help::applicationFolderIsReadAfresh()
{
    const QString settings = m_env->Path("config/DovrelPDF.conf");
    const QByteArray before = MainTestEnvironment::ReadBytes(settings);
    MainTestEnvironment::WriteText(settings, "[DovrelPDF]\nFilePath=/opt/elsewhere\n");
    m_strOpenable = "/opt/elsewhere/help/" + HelpFileName();
    ShowHelpFile();
    MainTestEnvironment::WriteBytes(settings, before);
    QCOMPARE(m_shellCalls.value(1), m_strOpenable + "|");
    QVERIFY(qEnvironmentVariable("PATH").endsWith(":/opt/elsewhere/help"));
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
