// With a window captioned "Help - Dovrel for Adobe PDF" on the display, a help request starts
// nothing. Needs an X display: the window is found by its caption, as any program's would be.

#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpViewer.h"
#include "platform/Shell.h"
#include "platform/WindowLookup.h"
#include "tst_main_support.h"

#include <QTest>
#include <QWidget>

class tst_help_xcb : public QObject {
    Q_OBJECT

private slots:
    void openHelpWindowStartsNothing();
};

void tst_help_xcb::openHelpWindowStartsNothing()
{
    MainTestEnvironment environment;
    QStringList shellCalls;
    SetShellOpenFunction([&](const QString& file, const QString&) {
        shellCalls += file;
        return true;
    });

    auto helpWindow = std::make_unique<QWidget>();
    helpWindow->setWindowTitle(kHelpWindowCaption);
    helpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(helpWindow.get()));
    QTRY_VERIFY(TopLevelWindowExists(kHelpWindowCaption));

    const QByteArray path = qgetenv("PATH");
    ShowHelpFile();
    QVERIFY(shellCalls.isEmpty());
    QCOMPARE(qgetenv("PATH"), path);

    helpWindow.reset();
    QTRY_VERIFY(!TopLevelWindowExists(kHelpWindowCaption));
    ShowHelpFile();
    QCOMPARE(shellCalls.size(), 1);
}

QTEST_MAIN(tst_help_xcb)
#include "tst_help_xcb.moc"
