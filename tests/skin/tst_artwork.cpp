/*
 * Checks the bitmaps and icons in the folders named by DOVREL_BMP_DIR and DOVREL_ICON_DIR for
 * size, key colour and a matching companion at higher density. A slot ending in _data fills the
 * rows, and the slot of the same name runs once for each. Dialog and button sizes are held in
 * dialog units and turned into pixels through DialogFont(), so the limits follow the font in use.
 * The helpers in the unnamed namespace load a picture and count or compare its pixels.
 */
#include "skin/BitmapButton.h"
#include "skin/DensityPicture.h"
#include "skin/DialogUnits.h"
#include "skin/StartupSplash.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// The pictures the build paints into the application folder: every file the windows name,
// each large enough for what it covers.
namespace {

QImage Picture(const QString& name)
{
    // A file that cannot be loaded gives a null image, not an error, so a test has to rule that
    // out before it trusts any pixel.
    return QImage(QStringLiteral(DOVREL_BMP_DIR "/") + name);
}

int CountOf(const QImage& picture, QRgb colour)
{
    // Both sides are masked to their colour bits, so a difference in alpha alone does not stop a
    // match.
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

// The share of pixels at which two pictures of one size clearly differ.
double ShareDiffering(const QImage& one, const QImage& other)
{
    // A channel must differ by more than this: 64 apart still counts as alike, 65 does not.
    constexpr int kClearly = 64;
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            // One channel is enough, and a pixel adds at most 1 even when all three differ. The
            // loops take their bounds from `one`, so `other` must be the same size.
            differing += qAbs(qRed(a) - qRed(b)) > kClearly || qAbs(qGreen(a) - qGreen(b)) > kClearly
                         || qAbs(qBlue(a) - qBlue(b)) > kClearly;
        }
    }
    return double(differing) / (one.width() * one.height());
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
    void everyPictureHasItsCompanion_data();
    void everyPictureHasItsCompanion();
    void iconThemeHasEverySizeAtTwiceTheDensity();
};

void ArtworkTest::skinsCoverTheirDialogs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("templateSize");
    QTest::newRow("main window") << "Browse.bmp" << QSize(484, 290);
    QTest::newRow("About box") << "AboutUs.bmp" << QSize(264, 188);
    QTest::newRow("completion") << "ViewLog.bmp" << QSize(186, 73);
    QTest::newRow("completion, files not saved") << "ViewLogUnsaved.bmp" << QSize(186, 73);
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
    // The skin may be larger than the client area, but a single missing row or column fails.
    const QSize client = BaseUnitsOf(DialogFont()).ToPixels(templateSize);
    QVERIFY2(skin.width() >= client.width() && skin.height() >= client.height(), qPrintable(file));
}

void ArtworkTest::buttonPicturesFitTheirButtons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("buttonSize");
    QTest::addColumn<QRgb>("key");
    const QSize tool(34, 28);
    // Only the resting tool pictures use the normal key colour; the A and D variants below are
    // keyed like the hover pictures.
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
    // At least 40 pixels must be drawn in something other than the key: a 16 x 16 picture (256
    // pixels) passes with 216 key pixels and fails with 217.
    QVERIFY(picture.width() * picture.height() - CountOf(picture, key) >= 40);
}

void ArtworkTest::splashIsShapedByItsKeyColour()
{
    const QImage splash = Picture("Flash.bmp");
    QVERIFY(!splash.isNull());
    QCOMPARE(splash.pixel(0, 0) & RGB_MASK, kSplashKeyColour & RGB_MASK);
    QCOMPARE(splash.pixel(splash.width() - 1, splash.height() - 1) & RGB_MASK, kSplashKeyColour & RGB_MASK);
    // White must appear in the middle half: for a 400 x 200 splash, the 200 x 100 area starting at
    // (100, 50).
    QVERIFY(Contains(splash.copy(splash.width() / 4, splash.height() / 4, splash.width() / 2, splash.height() / 2),
                     qRgb(255, 255, 255)));
    // The middle row may hold the key colour only in its two outermost pixels at either end; at a
    // width of 400, columns 2 to 397 must be solid.
    QVERIFY(!Contains(splash.copy(2, splash.height() / 2, splash.width() - 4, 1), kSplashKeyColour));
}

void ArtworkTest::everyPictureHasItsCompanion_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(QStringLiteral(DOVREL_BMP_DIR)).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    for (const QString& file : files) {
        if (!file.contains(QLatin1Char('@')))
            QTest::newRow(qPrintable(file)) << file;
    }
}

void ArtworkTest::everyPictureHasItsCompanion()
{
    QFETCH(QString, file);
    const QImage picture = Picture(file);
    const QImage companion(HighDensityPath(QStringLiteral(DOVREL_BMP_DIR "/") + file));
    QVERIFY(!companion.isNull());
    QCOMPARE(companion.size(), picture.size() * kHighDensityScale);

    // The same drawing at twice the pixels: reduced, it matches the picture but for the soft
    // edges of its strokes and letters; a see-through background is the same key colour.
    const QImage reduced = companion.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The reduced copy has the picture's exact size, as ShareDiffering needs.
    const double differing = ShareDiffering(picture, reduced);
    QVERIFY2(differing < 0.15, qPrintable(QString::number(differing)));
    const QRgb corner = picture.pixel(0, 0) & RGB_MASK;
    // A picture whose corner is none of the three keys has no see-through background to compare.
    for (QRgb key : {kHoverKeyColour, kNormalKeyColour, kSplashKeyColour}) {
        if (corner == (key & RGB_MASK))
            QCOMPARE(companion.pixel(0, 0) & RGB_MASK, corner);
    }
}

void ArtworkTest::iconThemeHasEverySizeAtTwiceTheDensity()
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // Both %1 marks take the size, so 16 gives the folder 16x16, and 16x16@2 must hold an icon
        // of 32 x 32 pixels.
        const QString folder = QStringLiteral(DOVREL_ICON_DIR "/%1x%1").arg(size);
        QCOMPARE(QImage(folder + "/apps/dovrel-pdf.png").size(), QSize(size, size));
        QCOMPARE(QImage(folder + "@2/apps/dovrel-pdf.png").size(), QSize(size, size) * 2);
    }
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
