#include "TestPictures.h"
#include "skin/BitmapButton.h"
#include "skin/CSkinnedDialog.h"
#include "skin/DensityPicture.h"
#include "skin/StartupSplash.h"

#include <QtTest>

// Skins, buttons and the splash on a denser screen: ctest runs this at a device pixel ratio of 2
// and of 1.5 (QT_SCALE_FACTOR). Each picture file has a companion of twice its size, "@2x"
// before the extension; drawn, it must fill the logical area of the picture, never the picture
// enlarged.
namespace {

const QColor kBaseColour(220, 30, 30);
const QColor kSkinColour(30, 60, 90);

// A smooth picture, so that a copy reduced to 1.5 can be compared with it pixel by pixel.
QImage Gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(40 + x * 160 / width, 60 + y * 160 / height, 150));
    }
    return picture;
}

qreal Ratio()
{
    return qApp->devicePixelRatio();
}

// The widget as drawn on the screen, one image pixel per device pixel.
QImage Shown(QWidget* widget)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

QRect DeviceRect(const QRect& logical)
{
    return QRect(logical.topLeft() * Ratio(), logical.size() * Ratio());
}

// Compares the region of the shown image with the picture brought to that region's size. At a
// ratio of 2 the companion is drawn pixel for pixel; at 1.5 it is reduced, so each pixel may be
// a few steps off. The region's outermost pixels, which the reduction may blend with what lies
// around it, are left out there.
bool ShowsPicture(const QImage& shown, const QRect& region, const QImage& picture)
{
    const bool exact = Ratio() == kHighDensityScale;
    const QImage expected = picture.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int margin = exact ? 0 : 1;
    const int tolerance = exact ? 0 : 8;
    for (int y = margin; y < region.height() - margin; ++y) {
        for (int x = margin; x < region.width() - margin; ++x) {
            const QRgb got = shown.pixel(region.x() + x, region.y() + y);
            const QRgb want = expected.pixel(x, y);
            if (qAbs(qRed(got) - qRed(want)) > tolerance || qAbs(qGreen(got) - qGreen(want)) > tolerance
                || qAbs(qBlue(got) - qBlue(want)) > tolerance) {
                qWarning("pixel %d,%d of the region is %08x, not %08x", x, y, got, want);
                return false;
            }
        }
    }
    return true;
}

enum class Companion { Fitting, OtherSize, None };

// Writes a picture file of one colour and, as asked, a gradient companion beside it. Returns the
// picture that should be seen on this screen: the companion when it fits, else the picture.
QImage WritePair(TestPictures& files, const QString& name, QSize size, Companion companion, QString* path)
{
    const QImage base = FilledPicture(size.width(), size.height(), kBaseColour);
    *path = files.Write(name + ".bmp", base);
    if (companion == Companion::None)
        return base;
    const QSize denseSize = companion == Companion::Fitting ? size * 2 : size * 3;
    const QImage dense = Gradient(denseSize.width(), denseSize.height());
    files.Write(name + "@2x.bmp", dense);
    return companion == Companion::Fitting ? dense : base;
}

void AddCompanionRows()
{
    QTest::addColumn<Companion>("companion");
    QTest::newRow("fitting companion") << Companion::Fitting;
    QTest::newRow("companion of another size") << Companion::OtherSize;
    QTest::newRow("no companion") << Companion::None;
}

} // namespace

Q_DECLARE_METATYPE(Companion)

class HighDensityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void companionPathPutsTheScaleBeforeTheExtension_data();
    void companionPathPutsTheScaleBeforeTheExtension();
    void skinIsPaintedFromItsCompanion_data();
    void skinIsPaintedFromItsCompanion();
    void buttonIsPaintedFromItsCompanion();
    void disabledButtonGreysTheWholeCompanion();
    void splashIsPaintedFromItsCompanion_data();
    void splashIsPaintedFromItsCompanion();
    void splashShowsNoKeyColourInsideItsShape();
};

void HighDensityTest::initTestCase()
{
    QVERIFY2(Ratio() > 1.0, "run with QT_SCALE_FACTOR=2 or 1.5, as ctest does");
}

void HighDensityTest::companionPathPutsTheScaleBeforeTheExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("companion");
    QTest::newRow("bitmap") << "/opt/app/Bmp/Browse.bmp"
                            << "/opt/app/Bmp/Browse@2x.bmp";
    QTest::newRow("dot in a folder's name") << "/opt/app.d/Bmp/Flash"
                                            << "/opt/app.d/Bmp/Flash@2x";
    QTest::newRow("two dots") << "Bmp/clear.all.bmp"
                              << "Bmp/clear.all@2x.bmp";
}

void HighDensityTest::companionPathPutsTheScaleBeforeTheExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, companion);
    QCOMPARE(HighDensityPath(path), companion);
}

void HighDensityTest::skinIsPaintedFromItsCompanion_data()
{
    AddCompanionRows();
}

void HighDensityTest::skinIsPaintedFromItsCompanion()
{
    QFETCH(Companion, companion);
    TestPictures files;
    QString path;
    const QImage expected = WritePair(files, "Skin", QSize(60, 40), companion, &path);
    CSkinnedDialog dialog;
    QVERIFY(dialog.LoadSkin(path));
    dialog.setFixedSize(100, 80);

    // The skin keeps its logical size and place, (0, 0) to (60, 40); the rest stays standard.
    const QImage shown = Shown(&dialog);
    QCOMPARE(shown.size(), QSize(100, 80) * Ratio());
    QVERIFY(ShowsPicture(shown, DeviceRect(QRect(0, 0, 60, 40)), expected));
    const QRgb standard = dialog.palette().color(QPalette::Window).rgb();
    QCOMPARE(shown.pixel(DeviceRect(QRect(61, 10, 1, 1)).topLeft()), standard);
    QCOMPARE(shown.pixel(DeviceRect(QRect(10, 41, 1, 1)).topLeft()), standard);
}

void HighDensityTest::buttonIsPaintedFromItsCompanion()
{
    // A 12 x 12 picture centred in a 40 x 40 button: at (14, 14), a whole device pixel at 1.5
    // too. The companion's top-left 4 x 4 pixels are the key colour: the skin shows there.
    TestPictures files;
    CSkinnedDialog dialog;
    dialog.LoadSkin(files.Write("Skin.bmp", FilledPicture(100, 60, kSkinColour)));
    dialog.setFixedSize(100, 60);
    auto* button = new BitmapButton(&dialog);
    button->setGeometry(0, 0, 40, 40);
    QImage dense = Gradient(24, 24);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            dense.setPixel(x, y, kHoverKeyColour);
    }
    const QString picture = files.Write("ok.bmp", FilledPicture(12, 12, kBaseColour));
    files.Write("ok@2x.bmp", dense);
    SetUpButton(button, {}, picture, "OK");

    // The key-coloured corner shows the skin; the lower half of the picture is the companion's.
    const QImage shown = Shown(&dialog);
    QCOMPARE(shown.pixel(DeviceRect(QRect(14, 14, 1, 1)).topLeft()), kSkinColour.rgb());
    QVERIFY(ShowsPicture(shown, DeviceRect(QRect(14, 20, 12, 6)), dense.copy(0, 12, 24, 12)));
}

void HighDensityTest::disabledButtonGreysTheWholeCompanion()
{
    TestPictures files;
    CSkinnedDialog dialog;
    dialog.LoadSkin(files.Write("Skin.bmp", FilledPicture(100, 60, kSkinColour)));
    dialog.setFixedSize(100, 60);
    auto* button = new BitmapButton(&dialog);
    button->setGeometry(0, 0, 40, 40);
    files.Write("pause@2x.bmp", Gradient(24, 24));
    SetUpButton(button, {}, files.Write("pause.bmp", FilledPicture(12, 12, kBaseColour)), "Pause");
    button->setEnabled(false);

    // Grey across the picture's whole logical area, and in shades: the gradient, not the
    // one-coloured picture, was greyed.
    const QImage shown = Shown(&dialog);
    const QRect region = DeviceRect(QRect(14, 14, 12, 12)).adjusted(1, 1, -1, -1);
    QSet<int> shades;
    for (const QPoint& corner : {region.topLeft(), region.topRight(), region.bottomLeft(), region.bottomRight()}) {
        const QRgb pixel = shown.pixel(corner);
        QCOMPARE(qRed(pixel), qGreen(pixel));
        QCOMPARE(qGreen(pixel), qBlue(pixel));
        shades << qRed(pixel);
    }
    QVERIFY(shades.size() > 1);
}

void HighDensityTest::splashIsPaintedFromItsCompanion_data()
{
    AddCompanionRows();
}

void HighDensityTest::splashIsPaintedFromItsCompanion()
{
    QFETCH(Companion, companion);
    TestPictures files;
    QString path;
    const QImage expected = WritePair(files, "Flash", QSize(60, 40), companion, &path);
    StartupSplash splash;
    QVERIFY(splash.SetBitmap(path, kSplashKeyColour));

    // The window keeps the picture's logical size; the companion fills it.
    QCOMPARE(splash.size(), QSize(60, 40));
    QCOMPARE(splash.Picture().size(), QSize(60, 40));
    QVERIFY(ShowsPicture(Shown(&splash), DeviceRect(QRect(0, 0, 60, 40)), expected));
}

void HighDensityTest::splashShowsNoKeyColourInsideItsShape()
{
    // The picture's top-left pixel is cut out. The companion's key colour reaches further, into
    // the pixels beside it that the shape keeps (its outline is finer than the shape's).
    QImage picture = FilledPicture(20, 10, kBaseColour);
    picture.setPixel(0, 0, kSplashKeyColour);
    QImage dense = Gradient(40, 20);
    for (const QPoint& pixel : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 0), QPoint(3, 0),
                                QPoint(2, 1), QPoint(0, 2), QPoint(0, 3), QPoint(1, 2)})
        dense.setPixel(pixel, kSplashKeyColour);
    TestPictures files;
    files.Write("Flash@2x.bmp", dense);
    StartupSplash splash;
    QVERIFY(splash.SetBitmap(files.Write("Flash.bmp", picture), kSplashKeyColour));
    QVERIFY(!splash.mask().contains(QPoint(0, 0)));

    // Every pixel the gradient gives has blue 150; the key colour, or a blend with it, does not.
    const QImage shown = Shown(&splash);
    const QRegion shape = splash.mask();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint logical(qFloor((x + 0.5) / Ratio()), qFloor((y + 0.5) / Ratio()));
            if (shape.contains(logical) && qAbs(qBlue(shown.pixel(x, y)) - 150) > 2)
                QFAIL(qPrintable(QString("key colour shows at %1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(HighDensityTest)
#include "tst_high_density.moc"
