/*
 * Checks a CURLLinkButton in a small dialog: its colours, its focus mark, and what the keyboard
 * and the mouse do to it. LinkInDialog replaces the shell's open function with one that only
 * records the file, so a test can compare what would have been opened. Tests that send input call
 * Show() first, because the link needs an active window to get the focus. Enter opens the link
 * without a click signal, while a mouse click gives the signal and opens nothing.
 */
#include "HoverEvents.h"
#include "platform/Shell.h"
#include "skin/CURLLinkButton.h"

#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Serves as the link's caption and as the text expected in the opened list.
const QString kTarget = QStringLiteral("www.example.com");

// An About-like dialog: a default OK button and one link button with the focus.
struct LinkInDialog {
    QDialog dialog;
    QPushButton* ok = nullptr;
    CURLLinkButton* link = nullptr;
    QStringList opened;

    LinkInDialog()
    {
        ok = new QPushButton("OK", &dialog);
        ok->setGeometry(10, 60, 80, 24);
        // A default button normally answers Enter in a dialog, so OK shows whether the link let
        // the key through.
        ok->setDefault(true);
        link = new CURLLinkButton(kTarget, &dialog);
        link->setGeometry(10, 10, 200, 20);
        // The lambda holds this, so the fixture must stay where it was built, and only one should
        // be alive at a time.
        SetShellOpenFunction([this](const QString& file, const QString&) {
            opened << file;
            return true;
        });
    }
    // Takes the lambda out before the fixture it points to is gone.
    ~LinkInDialog() { SetShellOpenFunction({}); }

    // Returns false when the window does not become active in time or the link does not get the
    // focus; callers stop there.
    bool Show()
    {
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog))
            return false;
        link->setFocus();
        return link->hasFocus();
    }

    // True as soon as one pixel has exactly this colour. Smoothed text edges are blends and do not
    // count, so some part of the drawing must carry the pure colour.
    bool Drawn(QColor colour) const
    {
        const QImage shown = link->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == colour.rgb())
                    return true;
            }
        }
        return false;
    }
};

} // namespace

class LinkButtonTest : public QObject {
    Q_OBJECT

private slots:
    void coloursFollowHoverVisitedAndDisabled();
    void spaceDoesNothing();
    void enterOpensTheCaptionAndMarksItVisited();
    void enterReleasedWithoutItsPressDoesNothing();
    void disabledLinkIgnoresEnter();
    void clickIsLeftToTheDialog();
    void focusMarkShowsOnlyToKeyboardUsers();
};

void LinkButtonTest::coloursFollowHoverVisitedAndDisabled()
{
    const QPalette system = QApplication::palette();
    // The link at rest uses the palette's Highlight colour, and its Link colour is the hover
    // colour. The colours must differ, or the checks that one has gone would fail.
    const QColor link = system.color(QPalette::Active, QPalette::Highlight);
    const QColor hover = system.color(QPalette::Active, QPalette::Link);
    const QColor visited(128, 0, 128);
    const QColor disabled = system.color(QPalette::Disabled, QPalette::Text);
    LinkInDialog fixture;

    QVERIFY(fixture.Drawn(link));
    Hover(fixture.link);
    QVERIFY(fixture.Drawn(hover));
    QVERIFY(!fixture.Drawn(link));
    Leave(fixture.link);
    fixture.link->SetVisited();
    QVERIFY(fixture.Drawn(visited));
    QVERIFY(!fixture.Drawn(link));
    // Hover wins over visited, and leaving brings the visited colour back.
    Hover(fixture.link);
    QVERIFY(fixture.Drawn(hover));
    QVERIFY(!fixture.Drawn(visited));
    Leave(fixture.link);
    QVERIFY(fixture.Drawn(visited));
    fixture.link->setEnabled(false);
    // Disabled wins over visited, but the pointing hand stays.
    QVERIFY(fixture.Drawn(disabled));
    QVERIFY(!fixture.Drawn(visited));
    QCOMPARE(fixture.link->cursor().shape(), Qt::PointingHandCursor);
}

void LinkButtonTest::spaceDoesNothing()
{
    LinkInDialog fixture;
    QVERIFY(fixture.Show());
    QSignalSpy clicks(fixture.link, &QAbstractButton::clicked);
    // Space clicks an ordinary push button, but must not click a link.
    QTest::keyClick(fixture.link, Qt::Key_Space);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(fixture.opened.isEmpty());
    QVERIFY(!fixture.link->IsVisited());
}

void LinkButtonTest::enterOpensTheCaptionAndMarksItVisited()
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // A new fixture for each key, so the list is empty and the link unvisited again.
        LinkInDialog fixture;
        QVERIFY(fixture.Show());
        QSignalSpy clicks(fixture.link, &QAbstractButton::clicked);
        QSignalSpy defaultClicks(fixture.ok, &QAbstractButton::clicked);
        // Hovered beforehand, so that the later check shows that opening the link clears the
        // hover.
        Hover(fixture.link);
        QTest::keyClick(fixture.link, key);
        QCOMPARE(fixture.opened, QStringList{kTarget});
        QVERIFY(fixture.link->IsVisited());
        QVERIFY(!fixture.link->IsHovered());
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(defaultClicks.count(), 0);
        QVERIFY(fixture.dialog.isVisible());
    }
}

void LinkButtonTest::enterReleasedWithoutItsPressDoesNothing()
{
    LinkInDialog fixture;
    QVERIFY(fixture.Show());
    QTest::keyRelease(fixture.link, Qt::Key_Return);
    // A press followed by other input before the release does not open either.
    QTest::keyPress(fixture.link, Qt::Key_Return);
    // The other key has to cancel the waiting press, or the release after it would open the link.
    QTest::keyClick(fixture.link, Qt::Key_A);
    QTest::keyRelease(fixture.link, Qt::Key_Return);
    QVERIFY(fixture.opened.isEmpty());
    QVERIFY(!fixture.link->IsVisited());
}

void LinkButtonTest::disabledLinkIgnoresEnter()
{
    LinkInDialog fixture;
    QVERIFY(fixture.Show());
    // Disabled only after Show(), since a disabled widget cannot take the focus that Show() asks
    // for.
    fixture.link->setEnabled(false);
    QTest::keyClick(fixture.link, Qt::Key_Return);
    QVERIFY(fixture.opened.isEmpty());
    QVERIFY(!fixture.link->IsVisited());
}

void LinkButtonTest::clickIsLeftToTheDialog()
{
    LinkInDialog fixture;
    QVERIFY(fixture.Show());
    QSignalSpy clicks(fixture.link, &QAbstractButton::clicked);
    QTest::mouseClick(fixture.link, Qt::LeftButton, {}, QPoint(5, 5));
    // The dialog has to open the target and call SetVisited() itself on this signal. As Enter
    // sends no click, the link is not opened twice.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(fixture.opened.isEmpty());
    QVERIFY(!fixture.link->IsVisited());
}

void LinkButtonTest::focusMarkShowsOnlyToKeyboardUsers()
{
    LinkInDialog fixture;
    QVERIFY(fixture.Show());
    const QColor mark = fixture.link->palette().color(QPalette::WindowText);
    // The focus has to leave the link first: setting it on a widget that already has it would not
    // deliver the new reason.
    fixture.ok->setFocus(Qt::OtherFocusReason);
    fixture.link->setFocus(Qt::TabFocusReason);
    QVERIFY(fixture.Drawn(mark));
    fixture.ok->setFocus(Qt::OtherFocusReason);
    QVERIFY(!fixture.Drawn(mark));
    fixture.link->setFocus(Qt::MouseFocusReason);
    QVERIFY(!fixture.Drawn(mark));
}

QTEST_MAIN(LinkButtonTest)
#include "tst_link_button.moc"
