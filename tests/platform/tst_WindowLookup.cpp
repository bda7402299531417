/*
 * Checks on a real X display that top-level windows are found by their exact caption and can be
 * brought forward. The windows are Qt widgets of the test itself, and each is waited for until
 * exposed, so that the X server knows it before the lookup runs.
 */
#include "platform/WindowLookup.h"

#include "XcbTestMain.h"

#include <QWidget>
#include <QWindow>

class tst_WindowLookup : public QObject {
    Q_OBJECT

private slots:
    void findsWindowByExactCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("leading space") << " Dovrel for Adobe PDF";
        // The dash and the last two characters have no Latin-1 form, so a lookup limited to
        // Latin-1 would miss this caption.
        QTest::newRow("beyond Latin-1") << QString::fromUtf8(" Dovrel für PDF \u2013 \u6587\u4ef6");
    }

    void findsWindowByExactCaption()
    {
        QFETCH(QString, caption);
        // Were such a window there already, the checks below would prove nothing.
        QVERIFY(!TopLevelWindowExists(caption));
        auto* window = new QWidget;
        window->setWindowTitle(caption);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY(TopLevelWindowExists(caption));
        // One space less or more must not match, which rules out trimming and comparing only the
        // beginning.
        QVERIFY(!TopLevelWindowExists(caption.trimmed()));
        QVERIFY(!TopLevelWindowExists(caption + " "));

        // A hidden window still exists; only its end makes it go.
        window->hide();
        QVERIFY(TopLevelWindowExists(caption));
        delete window;
        // Polled, because the X server handles the removal in its own time.
        QTRY_VERIFY(!TopLevelWindowExists(caption));
    }

    // As a refused second start finds the program while its Preview runs: the main window is
    // hidden behind it and must stay so; the shown window comes forward.
    void bringsTheShownWindowForwardAndLeavesAHiddenOneHidden()
    {
        const QString caption = " Dovrel for Adobe PDF";
        QWidget hidden;
        hidden.setWindowTitle(caption);
        // Shown once so that it has a window on the X server that the lookup could find after it
        // is hidden.
        hidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hidden));
        QWidget shown;
        shown.setWindowTitle(caption);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        hidden.hide();
        // A third window takes the focus, so "shown" can become active again only through the call
        // below.
        QWidget other;
        other.setWindowTitle("in front");
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());

        QVERIFY(BringTopLevelWindowForward(caption));
        QTRY_VERIFY(shown.isActiveWindow());
        // Gives a wrongly mapped window time to appear. Qt's own visible flag might not notice
        // that, so the exposed state is checked as well.
        QTest::qWait(200);
        QVERIFY(!hidden.isVisible());
        QVERIFY(!hidden.windowHandle()->isExposed());
        QVERIFY(!BringTopLevelWindowForward("no such caption"));
    }
};

DOVREL_XCB_TEST_MAIN(tst_WindowLookup)
#include "tst_WindowLookup.moc"
