#include "platform/WindowLookup.h"

#include "XcbTestMain.h"

#include <QWidget>

class tst_WindowLookup : public QObject {
    Q_OBJECT

private slots:
    void findsWindowByExactCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("leading space") << " Dovrel for Adobe PDF";
        QTest::newRow("beyond Latin-1") << QString::fromUtf8(" Dovrel für PDF \u2013 \u6587\u4ef6");
    }

    void findsWindowByExactCaption()
    {
        QFETCH(QString, caption);
        QVERIFY(!TopLevelWindowExists(caption));
        auto* window = new QWidget;
        window->setWindowTitle(caption);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY(TopLevelWindowExists(caption));
        QVERIFY(!TopLevelWindowExists(caption.trimmed()));
        QVERIFY(!TopLevelWindowExists(caption + " "));

        // A hidden window still exists; only its end makes it go.
        window->hide();
        QVERIFY(TopLevelWindowExists(caption));
        delete window;
        QTRY_VERIFY(!TopLevelWindowExists(caption));
    }
};

DOVREL_XCB_TEST_MAIN(tst_WindowLookup)
#include "tst_WindowLookup.moc"
