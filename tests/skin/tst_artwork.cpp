#include "skin/BitmapButton.h"
#include "skin/DialogUnits.h"
#include "skin/StartupSplash.h"

#include <QImage>
#include <QtTest>

// The pictures the build paints into the application folder: every file the windows name,
// each large enough for what it covers.
namespace {

QImage Picture(const QString& name)
{
    return QImage(QStringLiteral(DOVREL_BMP_DIR "/") + name);
}

int CountOf(const QImage& picture, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
    }
    return count;
}

bool Contains(const QImage& picture, QRgb colour)
{
    return CountOf(picture, colour) > 0;
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void skinsCoverTheirDialogs_data();
    void skinsCoverTheirDialogs();
    void buttonPicturesFitTheirButtons_data();
    void buttonPicturesFitTheirButtons();
    void splashIsShapedByItsKeyColour();
};

void ArtworkTest::skinsCoverTheirDialogs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("templateSize");
    QTest::newRow("main window") << "Browse.bmp" << QSize(484, 290);
    QTest::newRow("About box") << "AboutUs.bmp" << QSize(264, 188);
    QTest::newRow("completion") << "ViewLog.bmp" << QSize(186, 73);
    QTest::newRow("Analysis") << "ProgressBar.bmp" << QSize(214, 97);
    QTest::newRow("Preview") << "Preview.bmp" << QSize(484, 290);
    QTest::newRow("File Saving") << "SaveFile.bmp" << QSize(348, 193);
}

void ArtworkTest::skinsCoverTheirDialogs()
{
    QFETCH(QString, file);
    QFETCH(QSize, templateSize);
    const QImage skin = Picture(file);
    QVERIFY2(!skin.isNull(), qPrintable(file));
    const QSize client = BaseUnitsOf(DialogFont()).ToPixels(templateSize);
    QVERIFY2(skin.width() >= client.width() && skin.height() >= client.height(), qPrintable(file));
}

void ArtworkTest::buttonPicturesFitTheirButtons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("buttonSize");
    QTest::addColumn<QRgb>("key");
    const QSize tool(34, 28);
    for (const char* name : {"Open.bmp", "Help.bmp", "AboutUsBT.bmp", "ExitBT.bmp", "SaveCurrent.bmp", "SaveAll.bmp"})
        QTest::newRow(name) << name << tool << kNormalKeyColour;
    for (const char* name : {"OpenA.bmp", "OpenD.bmp", "SaveCurrentA.bmp", "SaveCurrentD.bmp", "SaveAllA.bmp",
                             "SaveAllD.bmp", "HelpA.bmp", "AboutUsBTA.bmp", "ExitBTA.bmp"})
        QTest::newRow(name) << name << tool << kHoverKeyColour;
    // Text buttons are 14 dialog units high, the narrowest 40 wide (OK).
    const QSize text(40, 14);
    for (const char* name :
         {"repair.bmp", "browseBt.bmp", "clearselected-a.bmp", "clearselected-d.bmp", "clear-all-d.bmp",
          "clearall-a.bmp", "clearall-d.bmp", "back.bmp", "SaveC-a.bmp", "SaveAll-a.bmp", "nextfile-a.bmp",
          "nextfile-d.bmp", "backfile-a.bmp", "backfile-d.bmp", "stop.bmp", "pause.bmp", "resume.bmp", "ok.bmp"})
        QTest::newRow(name) << name << text << kHoverKeyColour;
}

void ArtworkTest::buttonPicturesFitTheirButtons()
{
    QFETCH(QString, file);
    QFETCH(QSize, buttonSize);
    QFETCH(QRgb, key);
    const QImage picture = Picture(file);
    QVERIFY2(!picture.isNull(), qPrintable(file));
    const QSize button = BaseUnitsOf(DialogFont()).ToPixels(buttonSize);
    QVERIFY(picture.width() < button.width() && picture.height() < button.height());
    // Its background is its key colour, so the skin shows around the drawing.
    QCOMPARE(picture.pixel(0, 0) & RGB_MASK, key & RGB_MASK);
    QVERIFY(picture.width() * picture.height() - CountOf(picture, key) >= 40);
}

void ArtworkTest::splashIsShapedByItsKeyColour()
{
    const QImage splash = Picture("Flash.bmp");
    QVERIFY(!splash.isNull());
    QCOMPARE(splash.pixel(0, 0) & RGB_MASK, kSplashKeyColour & RGB_MASK);
    QCOMPARE(splash.pixel(splash.width() - 1, splash.height() - 1) & RGB_MASK, kSplashKeyColour & RGB_MASK);
    QVERIFY(Contains(splash.copy(splash.width() / 4, splash.height() / 4, splash.width() / 2, splash.height() / 2),
                     qRgb(255, 255, 255)));
    QVERIFY(!Contains(splash.copy(2, splash.height() / 2, splash.width() - 4, 1), kSplashKeyColour));
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
