/*
 * Tests the splash window's shape, its size and position, the timing of its fades, and that it
 * ignores input. Every test that shows a splash first replaces the sleep function with a recorder,
 * so durations are checked by adding up the requested milliseconds instead of waiting. Tests that
 * count windows afterwards must first flush Qt's pending deletions.
 */
#include "TestPictures.h"
#include "platform/Sleep.h"
#include "skin/StartupSplash.h"

#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace {

// Searches Qt's list of top-level windows, so it finds a splash the test holds no pointer to. Null
// means none is visible.
StartupSplash* ShownSplash()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<StartupSplash*>(window); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

// Records every sleep, and whether a splash was on the screen during it, without sleeping.
struct SleepRecorder {
    QList<int> sleeps;
    QList<bool> splashShown;

    SleepRecorder()
    {
        // The lambda keeps a pointer to this recorder, so the destructor has to replace it before
        // the recorder goes away.
        SetSleepFunction([this](int ms) {
            sleeps << ms;
            splashShown << (ShownSplash() != nullptr);
        });
    }
    ~SleepRecorder() { SetSleepFunction({}); }

    // Sleeps merged into runs of equal splash visibility and equal step length.
    QList<int> Phases() const
    {
        QList<int> phases;
        for (int i = 0; i < sleeps.size(); ++i) {
            // Only neighbours of equal length are added up, and a hold always gets its own entry:
            // 10, 10, 2500, 20, 20 becomes 20, 2500, 40.
            if (i > 0 && sleeps[i] == sleeps[i - 1] && sleeps[i] != kSplashHoldMs)
                phases.last() += sleeps[i];
            else
                phases << sleeps[i];
        }
        return phases;
    }
};

void DeleteClosedWindows()
{
    // Deferred deletions normally wait for the event loop, which a running test function does not
    // return to. The null receiver covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class StartupSplashTest : public QObject {
    Q_OBJECT

private slots:
    void shapeCutsExactlyTheKeyColour();
    void takesThePictureSizeCentredOnTheScreen();
    void startUpFadesInHoldsAndFadesOut();
    void missingPictureShowsNothingButStillWaits();
    void clicksAndKeysDoNotHideIt();
};

void StartupSplashTest::shapeCutsExactlyTheKeyColour()
{
    QImage picture = FilledPicture(20, 10, QColor(20, 60, 80));
    picture.setPixel(0, 0, kSplashKeyColour);
    picture.setPixel(19, 9, kSplashKeyColour);
    // Three near misses, each one step away from 255, 0, 240 in a single channel, must stay in the
    // shape.
    picture.setPixel(1, 0, qRgb(254, 0, 240));
    picture.setPixel(2, 0, qRgb(255, 1, 240));
    picture.setPixel(3, 0, qRgb(255, 0, 241));
    TestPictures files;
    StartupSplash splash;
    QVERIFY(splash.SetBitmap(files.Write("Flash.bmp", picture), kSplashKeyColour));

    const QRegion shape = splash.mask();
    QVERIFY(!shape.contains(QPoint(0, 0)));
    QVERIFY(!shape.contains(QPoint(19, 9)));
    QVERIFY(shape.contains(QPoint(1, 0)));
    QVERIFY(shape.contains(QPoint(2, 0)));
    QVERIFY(shape.contains(QPoint(3, 0)));
    QVERIFY(shape.contains(QPoint(10, 5)));
}

void StartupSplashTest::takesThePictureSizeCentredOnTheScreen()
{
    TestPictures files;
    StartupSplash splash;
    splash.SetBitmap(files.Write("Flash.bmp", PatternPicture(101, 51)), kSplashKeyColour);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(splash.size(), QSize(101, 51));
    // Odd picture sizes pin down the rounding: a 1920 wide area gives (1920 - 101) / 2 = 909.
    QCOMPARE(splash.pos(), QPoint(screen.x() + (screen.width() - 101) / 2, screen.y() + (screen.height() - 51) / 2));
}

void StartupSplashTest::startUpFadesInHoldsAndFadesOut()
{
    TestPictures files;
    const QString flash = files.Write("Flash.bmp", PatternPicture(60, 40));
    SleepRecorder recorder;
    ShowStartupSplash(flash);

    // 500 ms of fade-in steps, the 2500 ms hold, 200 ms of fade-out steps; shown throughout.
    QCOMPARE(recorder.Phases(), (QList<int>{500, 2500, 200}));
    QVERIFY(!recorder.splashShown.contains(false));
    QCOMPARE(ShownSplash(), nullptr);
    DeleteClosedWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void StartupSplashTest::missingPictureShowsNothingButStillWaits()
{
    TestPictures files;
    SleepRecorder recorder;
    ShowStartupSplash(files.Missing("Flash.bmp"));
    // One sleep of the hold length and no fade steps.
    QCOMPARE(recorder.sleeps, (QList<int>{kSplashHoldMs}));
    QCOMPARE(recorder.splashShown, (QList<bool>{false}));
    DeleteClosedWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void StartupSplashTest::clicksAndKeysDoNotHideIt()
{
    TestPictures files;
    SleepRecorder recorder;
    // QPointer turns null when the window is destroyed, which is how the last check sees that
    // hiding also deleted it.
    QPointer<StartupSplash> splash = new StartupSplash;
    splash->SetBitmap(files.Write("Flash.bmp", PatternPicture(60, 40)), kSplashKeyColour);
    splash->Show();
    QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::keyClick(splash, Qt::Key_Escape);
    QTest::keyClick(splash, Qt::Key_Space);
    QVERIFY(splash->isVisible());
    splash->Hide();
    DeleteClosedWindows();
    QVERIFY(splash.isNull());
}

QTEST_MAIN(StartupSplashTest)
#include "tst_startup_splash.moc"
