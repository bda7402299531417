// The About box: its texts, its links and its endings.

#include "dialogs/CAboutDlg.h"
#include "platform/Shell.h"
#include "skin/CURLLinkButton.h"
#include "tst_main_support.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

// Builds a fresh CAboutDlg in each test, on top of a MainTestEnvironment that is set up once.
// initTestCase also replaces the shell's open function with a recorder, so a click on a link adds
// its target to m_shellCalls. That list is shared by the data rows, so the link test empties it
// before it clicks. Qt Test runs initTestCase first and calls the link test once for each row of
// its _data method.
class tst_about : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsVersionNoticeAndAboutText();
    void linkOpensItsTargetAndTurnsVisited_data();
    void linkOpensItsTargetAndTurnsVisited();
    void okAndCloseEndTheBoxLikeCancel();

private:
    std::unique_ptr<MainTestEnvironment> m_env;
    QStringList m_shellCalls;
};

void tst_about::initTestCase()
{
    m_env = std::make_unique<MainTestEnvironment>();
    m_env->MakeBitmap("AboutUs.bmp", qRgb(10, 80, 160));
    SetShellOpenFunction([this](const QString& file, const QString&) {
        m_shellCalls += file;
        return false; // a target that cannot be opened is not reported
    });
}

void tst_about::showsVersionNoticeAndAboutText()
{
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QString(" Dovrel for Adobe PDF"));
    QVERIFY(about.HasSkin());
    QStringList labels;
    for (const QLabel* label : about.findChildren<QLabel*>())
        labels += label->text();
    // contains() compares whole list entries, so the blanks before the colons count: "Sales:"
    // would not match.
    for (const char* text : {"Version 1.0", "Websites :", "Sales       :", "Support   :"})
        QVERIFY2(labels.contains(QString(text)), text);
    QVERIFY(labels.contains("Copyright \u00A9 Dovrel Software. All rights reserved."));

    const auto* text = about.findChild<QPlainTextEdit*>("1030");
    QVERIFY(text->isReadOnly());
    QVERIFY(text->toPlainText().startsWith("Rebuilds damaged PDF documents as new files;"));

    // The window menu carries the About item; choosing it in the About box does nothing.
    QAction* item = about.findChild<QAction*>("16");
    QVERIFY(item);
    about.show();
    // trigger() acts like a choice from the menu without opening it. The box must be shown first,
    // or isVisible() would be false whatever the item did.
    item->trigger();
    QVERIFY(about.isVisible());
}

void tst_about::linkOpensItsTargetAndTurnsVisited_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::newRow("first web site") << 1026 << "www.dovrel.example"
                                    << "www.dovrel.example";
    QTest::newRow("second web site") << 1027 << "www.dovrel-pdf.example"
                                     << "www.dovrel-pdf.example";
    QTest::newRow("sales") << 1028 << "sales@dovrel.example"
                           << "mailto:sales@dovrel.example";
    QTest::newRow("support") << 1029 << "support@dovrel.example"
                             << "mailto:support@dovrel.example";
}

void tst_about::linkOpensItsTargetAndTurnsVisited()
{
    QFETCH(int, id);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    m_shellCalls.clear();
    CAboutDlg about;
    auto* link = about.findChild<CURLLinkButton*>(QString::number(id));
    QCOMPARE(link->text(), caption);
    QVERIFY(!link->IsVisited());
    link->click();
    QCOMPARE(m_shellCalls, QStringList{target});
    // The recorder answered false, so a link turns visited even when its target could not be
    // opened.
    QVERIFY(link->IsVisited());
}

void tst_about::okAndCloseEndTheBoxLikeCancel()
{
    CAboutDlg about;
    // QDialog starts with result 0, which is Rejected; -1 is neither ending, so the later check
    // proves that the click set the result.
    about.setResult(-1);
    about.show();
    about.findChild<QPushButton*>("1031")->click();
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Rejected));

    // Clears the Rejected left by the first ending, so that close() has to set it again.
    about.setResult(-1);
    about.show();
    about.close();
    QCOMPARE(about.result(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
