/*
 * Draws a BitmapButton over a one-colour skin and judges it by the pixels that come out. A test
 * writes its picture files through TestPictures, places the button with ButtonOnSkin and hands it
 * the files with SetUpButton or SetBitmaps. It then changes the state with Hover, Leave, setDown
 * or setEnabled and renders again, since an image taken earlier does not follow the button. The
 * expected positions rest on the fixture's geometry: a 10 x 10 picture centred in a 40 x 40 button
 * covers pixels 15 to 24 both ways.
 */
#include "HoverEvents.h"
#include "TestPictures.h"
#include "skin/BitmapButton.h"
#include "skin/CSkinnedDialog.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The three colours are distinct, so one pixel tells whether the skin, the hover picture or the
// normal picture is showing.
const QColor kSkin(30, 60, 90);
const QColor kHoverColour(200, 40, 40);
const QColor kNormalColour(40, 40, 200);

// A dialog painted in one colour with a 40 x 40 button in its top-left corner.
struct ButtonOnSkin {
    CSkinnedDialog dialog;
    // The dialog is its parent and deletes it, so the fixture must not.
    BitmapButton* button = nullptr;

    explicit ButtonOnSkin(TestPictures& files, const QString& caption = {})
    {
        // The skin is as large as the dialog, so it lies behind the button wherever the button is
        // see-through.
        dialog.LoadSkin(files.Write("Skin.bmp", FilledPicture(200, 60, kSkin)));
        dialog.setFixedSize(200, 60);
        button = new BitmapButton(caption, &dialog);
        // A caption needs room beside the picture, so the button is then 140 wide instead of 40.
        button->setGeometry(0, 0, caption.isEmpty() ? 40 : 140, 40);
    }

    // The button as the user sees it: over the dialog's skin (the button sits at the origin).
    QImage Button() { return Rendered(&dialog).copy(button->geometry()); }
    QImage Dialog() { return Rendered(&dialog); }
};

} // namespace

class BitmapButtonTest : public QObject {
    Q_OBJECT

private slots:
    void keyColourPixelsShowTheSkin_data();
    void keyColourPixelsShowTheSkin();
    void hoverSwitchesThePictureAndBack();
    void singlePictureShowsInEveryState();
    void framesShowHoverAndPress();
    void hiddenWindowForgetsTheHover();
    void disabledButtonLooksDifferent();
    void captionIsDrawnRightOfThePicture();
    void missingPictureStillClicksAndShowsItsTooltip();
    void enterClicksTheFocusedButtonAndTheMarkOutlastsAnotherWindow();
};

void BitmapButtonTest::keyColourPixelsShowTheSkin_data()
{
    QTest::addColumn<bool>("hoverPicture");
    QTest::addColumn<QRgb>("key");
    QTest::newRow("hover picture") << true << kHoverKeyColour;
    QTest::newRow("normal picture") << false << kNormalKeyColour;
}

void BitmapButtonTest::keyColourPixelsShowTheSkin()
{
    QFETCH(bool, hoverPicture);
    QFETCH(QRgb, key);
    // A 10 x 10 picture of the key colour, except a few pixels one step off in one channel.
    QImage picture = FilledPicture(10, 10, QColor(key));
    // qRgb keeps eight bits of a channel, so a step past either end wraps round and still differs
    // from the key.
    const QRgb offRed = qRgb(qRed(key) + 1, qGreen(key), qBlue(key));
    const QRgb offGreen = qRgb(qRed(key), qGreen(key) + 1, qBlue(key));
    const QRgb offBlue = qRgb(qRed(key), qGreen(key), qBlue(key) - 1);
    picture.setPixel(1, 1, offRed);
    picture.setPixel(2, 1, offGreen);
    picture.setPixel(3, 1, offBlue);

    TestPictures files;
    ButtonOnSkin fixture(files);
    const QString file = files.Write("Picture.bmp", picture);
    // Just one of the two pictures exists in each row, and the button at rest has to show the one
    // it has, keyed by that picture's own colour.
    if (hoverPicture)
        fixture.button->SetBitmaps(file, kHoverKeyColour, QString(), kNormalKeyColour);
    else
        fixture.button->SetBitmaps(files.Missing("Hover.bmp"), kHoverKeyColour, file, kNormalKeyColour);
    fixture.button->DrawTransparent();

    // The picture is centred: its top-left corner sits at (15, 15).
    const QImage shown = fixture.Dialog();
    QCOMPARE(shown.pixel(15, 15), kSkin.rgb());
    QCOMPARE(shown.pixel(24, 24), kSkin.rgb());
    // Picture pixel (1, 1) lands on (16, 16). If the key were matched with a tolerance, these
    // three near misses would vanish and the skin would show.
    QCOMPARE(shown.pixel(16, 16), offRed);
    QCOMPARE(shown.pixel(17, 16), offGreen);
    QCOMPARE(shown.pixel(18, 16), offBlue);
}

void BitmapButtonTest::hoverSwitchesThePictureAndBack()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    // SetUpButton takes the normal picture before the hover picture, the reverse of SetBitmaps.
    SetUpButton(fixture.button, files.Write("Open.bmp", FilledPicture(10, 10, kNormalColour)),
                files.Write("OpenA.bmp", FilledPicture(10, 10, kHoverColour)), "Open");
    QCOMPARE(fixture.Button().pixel(20, 20), kNormalColour.rgb());
    Hover(fixture.button);
    QCOMPARE(fixture.Button().pixel(20, 20), kHoverColour.rgb());
    Leave(fixture.button);
    QCOMPARE(fixture.Button().pixel(20, 20), kNormalColour.rgb());

    // Pressed, the button shows the hover picture too (moved one pixel down and right).
    fixture.button->setDown(true);
    // The mouse has already left, so the press alone brings up the hover picture. This point lies
    // inside the picture with or without the shift, so it checks the colour and not the movement.
    QCOMPARE(fixture.Button().pixel(21, 21), kHoverColour.rgb());
}

void BitmapButtonTest::hiddenWindowForgetsTheHover()
{
    // A dialog shown again (the Analysis and File Saving dialogs are) after it closed with the
    // mouse over a button shows no hover frame.
    TestPictures files;
    ButtonOnSkin fixture(files);
    SetUpButton(fixture.button, QString(), files.Write("pause.bmp", FilledPicture(10, 10, kHoverColour)), "Pause");
    fixture.dialog.show();
    Hover(fixture.button);
    // Without this check the test would also pass if the hover had never registered.
    QVERIFY(fixture.button->IsHovered());

    // The test sends no Leave of its own: closing and showing the dialog has to be enough to clear
    // the hover.
    fixture.dialog.hide();
    fixture.dialog.show();
    QVERIFY(!fixture.button->IsHovered());
    // The left edge is where a hover frame would draw its light line, so skin here means no frame.
    QCOMPARE(fixture.Button().pixel(0, 20), kSkin.rgb());
}

void BitmapButtonTest::singlePictureShowsInEveryState()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    // With no normal picture given, the hover picture has to serve at rest as well.
    SetUpButton(fixture.button, QString(), files.Write("SaveAllD.bmp", FilledPicture(10, 10, kHoverColour)),
                "Save All");
    QCOMPARE(fixture.Button().pixel(20, 20), kHoverColour.rgb());
    Hover(fixture.button);
    QCOMPARE(fixture.Button().pixel(20, 20), kHoverColour.rgb());
    Leave(fixture.button);
    QCOMPARE(fixture.Button().pixel(20, 20), kHoverColour.rgb());
}

void BitmapButtonTest::framesShowHoverAndPress()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    SetUpButton(fixture.button, QString(), files.Write("stop.bmp", FilledPicture(10, 10, kHoverColour)), "Stop");
    // The frame colours come from the button's own palette, so the test holds under whichever
    // style is running.
    const QPalette& palette = fixture.button->palette();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb dark = palette.color(QPalette::Dark).rgb();

    // Flat at rest: the skin reaches the button's edges.
    QImage shown = fixture.Button();
    QCOMPARE(shown.pixel(0, 0), kSkin.rgb());
    QCOMPARE(shown.pixel(39, 39), kSkin.rgb());

    Hover(fixture.button);
    shown = fixture.Button();
    // Row 20 is halfway down the side, clear of the corners where light and dark edges meet. Light
    // on the left and dark on the right make the button look raised.
    QCOMPARE(shown.pixel(0, 20), light);
    QCOMPARE(shown.pixel(39, 20), dark);

    // The button is still hovered here, so the pressed frame, with the two colours swapped, must
    // win over the hover frame.
    fixture.button->setDown(true);
    shown = fixture.Button();
    QCOMPARE(shown.pixel(0, 20), dark);
    QCOMPARE(shown.pixel(39, 20), light);
}

void BitmapButtonTest::disabledButtonLooksDifferent()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    SetUpButton(fixture.button, QString(), files.Write("pause.bmp", FilledPicture(10, 10, kHoverColour)), "Pause");
    const QImage enabled = fixture.Button();
    fixture.button->setEnabled(false);
    const QImage disabled = fixture.Button();

    // Greyed: the picture's colour is gone; embossed: a light copy shows one pixel further on.
    const QRgb centre = disabled.pixel(20, 20);
    QCOMPARE(qRed(centre), qGreen(centre));
    QCOMPARE(qGreen(centre), qBlue(centre));
    // The picture ends at pixel 24, so (25, 25) shows skin while enabled and can only be reached
    // by the shifted light copy.
    QCOMPARE(enabled.pixel(25, 25), kSkin.rgb());
    QCOMPARE(disabled.pixel(25, 25), fixture.button->palette().color(QPalette::Light).rgb());
}

void BitmapButtonTest::captionIsDrawnRightOfThePicture()
{
    TestPictures files;
    ButtonOnSkin fixture(files, "Repair");
    const QString picture = files.Write("repair.bmp", FilledPicture(16, 16, kHoverColour));
    SetUpButton(fixture.button, picture, picture, "Repair");

    // Columns holding picture pixels, and columns holding caption pixels (neither skin nor picture).
    const QImage shown = fixture.Button();
    // A column is added once for each matching pixel, so it may repeat. The outer loop runs over
    // x, which keeps both lists in ascending order: first() is the leftmost column and last() the
    // rightmost.
    QList<int> pictureColumns;
    QList<int> captionColumns;
    for (int x = 0; x < shown.width(); ++x) {
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb pixel = shown.pixel(x, y);
            if (pixel == kHoverColour.rgb())
                pictureColumns << x;
            else if (pixel != kSkin.rgb())
                captionColumns << x;
        }
    }
    QVERIFY(!pictureColumns.isEmpty());
    // This counts caption pixels, not distinct columns.
    QVERIFY(captionColumns.size() > 20);
    // First and last column of a picture 16 wide are 15 apart, so it is neither scaled nor cut
    // off.
    QCOMPARE(pictureColumns.last() - pictureColumns.first(), 15);
    QVERIFY(captionColumns.first() > pictureColumns.last());
    // The picture is vertically centred.
    QCOMPARE(shown.pixel(pictureColumns.first(), 12), kHoverColour.rgb());
    // A height of 16 in 40 leaves 12 rows above, so the picture fills rows 12 to 27 and the skin
    // shows at 11 and 28.
    QCOMPARE(shown.pixel(pictureColumns.first(), 27), kHoverColour.rgb());
    QCOMPARE(shown.pixel(pictureColumns.first(), 11), kSkin.rgb());
    QCOMPARE(shown.pixel(pictureColumns.first(), 28), kSkin.rgb());
}

void BitmapButtonTest::missingPictureStillClicksAndShowsItsTooltip()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    SetUpButton(fixture.button, files.Missing("Help.bmp"), files.Missing("HelpA.bmp"), "Help");
    fixture.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.dialog));

    const QImage shown = fixture.Button();
    QCOMPARE(shown.pixel(20, 20), kSkin.rgb());
    QCOMPARE(fixture.button->toolTip(), QString("Help"));
    // The spy records only what is emitted after it is made, so it must come before the click.
    QSignalSpy clicks(fixture.button, &QAbstractButton::clicked);
    QTest::mouseClick(fixture.button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

void BitmapButtonTest::enterClicksTheFocusedButtonAndTheMarkOutlastsAnotherWindow()
{
    TestPictures files;
    ButtonOnSkin fixture(files);
    auto* defaultButton = new BitmapButton(&fixture.dialog);
    defaultButton->setGeometry(100, 0, 40, 40);
    defaultButton->setDefault(true);
    // Without auto-default, focus does not turn this button into the default one, so the key
    // presses below set a focused button against a separate default.
    fixture.button->setAutoDefault(false);
    fixture.dialog.show();
    fixture.dialog.activateWindow();
    // A widget receives keyboard focus only in the active window, so setFocus has to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.dialog));
    fixture.button->setFocus(Qt::TabFocusReason);
    // Renders afresh on each call and looks along row 2, columns 2 to 37. One pixel in the text
    // colour is enough, so a dotted mark counts as well as a solid one.
    const auto marked = [&] {
        const QImage shown = fixture.Button();
        const QRgb mark = fixture.button->palette().color(QPalette::WindowText).rgb();
        for (int x = 2; x < 38; ++x) {
            if (shown.pixel(x, 2) == mark)
                return true;
        }
        return false;
    };
    QVERIFY(marked());

    // Another window in front and gone again (a dialog the button opened): the mark comes back.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(fixture.button, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(fixture.button, &in);
    QVERIFY(marked());

    QSignalSpy clicks(fixture.button, &QAbstractButton::clicked);
    QSignalSpy defaultClicks(defaultButton, &QAbstractButton::clicked);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(fixture.button, key);
    // One click for each of the two keys, and none may reach the default button.
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(defaultClicks.count(), 0);
}

QTEST_MAIN(BitmapButtonTest)
#include "tst_bitmap_button.moc"
