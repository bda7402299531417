/*
 * Checks what CSkinnedDialog does for the dialogs built on it: painting the skin, placing controls
 * in dialog units, finding them by id, and moving them when the dialog grows. The painting tests
 * load a bitmap, render the dialog and compare it with the picture pixel by pixel, while the
 * layout tests compare geometries with values converted by the dialog's own base units. The order
 * of calls matters in the layout tests: menu bar, then dialog size, then controls, and growth
 * last.
 */
#include "TestPictures.h"
#include "skin/CSkinnedDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class SkinnedDialogTest : public QObject {
    Q_OBJECT

private slots:
    void skinIsPaintedUnscaledAtTheOrigin_data();
    void skinIsPaintedUnscaledAtTheOrigin();
    void menuBarMovesTheClientAreaBelowIt();
    void missingSkinLeavesTheStandardBackground();
    void failedLoadDropsTheEarlierSkin();
    void staticControlsShowTheSkinEditableEditsKeepTheirBackground();
    void dialogUnitsConvertWithTheBaseUnits_data();
    void dialogUnitsConvertWithTheBaseUnits();
    void controlsAreFoundByTheirId();
    void captionsKeepTheirWholeText();
    void grownDialogDrawsTheSkinEdgesOnAndMovesAnchoredControls();
};

namespace {

// A dialog the user may resize.
class ResizableDialog : public CSkinnedDialog {
public:
    // Allowed in the constructor, so it is already in force when a test sets the template size.
    ResizableDialog() { AllowResizing(Qt::Dialog); }
};

} // namespace

void SkinnedDialogTest::skinIsPaintedUnscaledAtTheOrigin_data()
{
    QTest::addColumn<QSize>("skinSize");
    QTest::addColumn<QSize>("dialogSize");
    // A 60 x 40 skin leaves standard background to its right and below. The 150 x 120 one in the
    // other row is cut off at 100 x 80 and must not be shrunk to fit.
    QTest::newRow("smaller than the client area") << QSize(60, 40) << QSize(100, 80);
    QTest::newRow("larger than the client area") << QSize(150, 120) << QSize(100, 80);
}

void SkinnedDialogTest::skinIsPaintedUnscaledAtTheOrigin()
{
    QFETCH(QSize, skinSize);
    QFETCH(QSize, dialogSize);
    TestPictures files;
    // A skin of one colour would look the same if it were shifted or scaled, so these comparisons
    // need a pattern.
    const QImage skin = PatternPicture(skinSize.width(), skinSize.height());
    CSkinnedDialog dialog;
    QVERIFY(dialog.LoadSkin(files.Write("Skin.bmp", skin)));
    dialog.setFixedSize(dialogSize);

    const QImage shown = Rendered(&dialog);
    QCOMPARE(shown.size(), dialogSize);
    const QRgb standard = dialog.palette().color(QPalette::Window).rgb();
    for (int y = 0; y < dialogSize.height(); ++y) {
        for (int x = 0; x < dialogSize.width(); ++x) {
            const QRgb expected = skin.rect().contains(x, y) ? skin.pixel(x, y) : standard;
            // Compared by hand so that the message can name the first pixel that differs; QFAIL
            // then leaves the test.
            if (shown.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

void SkinnedDialogTest::menuBarMovesTheClientAreaBelowIt()
{
    TestPictures files;
    const QImage skin = PatternPicture(60, 40);
    CSkinnedDialog dialog;
    QVERIFY(dialog.LoadSkin(files.Write("Skin.bmp", skin)));
    auto* menu = new QMenuBar(&dialog);
    menu->addMenu(QStringLiteral("File"));
    // Set before the size and the label, because both have to allow for the bar's height.
    dialog.SetMenuBar(menu);
    dialog.SetDialogSizeDlu(100, 50);
    auto* label = new QLabel(&dialog);
    dialog.PlaceDlu(label, 8, 16, 20, 8);

    const int top = menu->sizeHint().height();
    QVERIFY(top > 0);
    QCOMPARE(dialog.ClientOrigin(), QPoint(0, top));
    const DialogBaseUnits units = dialog.BaseUnits();
    // The bar's height is added to the dialog, so the client area keeps its full 100 x 50 units.
    QCOMPARE(dialog.size(), units.ToPixels(QSize(100, 50)) + QSize(0, top));
    QCOMPARE(menu->geometry(), QRect(0, 0, dialog.width(), top));
    // PlaceDlu counts from the client origin, so the label lies lower in the dialog by the bar's
    // height.
    QCOMPARE(label->geometry(), units.ToPixels(QRect(8, 16, 20, 8)).translated(0, top));

    // The skin starts at the client origin: the bar does not cover its top rows.
    menu->hide();
    // Both would cover parts of the skin. The client origin is expected to stay below the bar's
    // place although the bar is hidden.
    label->hide();
    const QImage shown = Rendered(&dialog);
    for (int y = 0; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            if (shown.pixel(x, y + top) != skin.pixel(x, y))
                QFAIL(qPrintable(QString("skin pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
    // The last row above the client origin shows no skin.
    QCOMPARE(shown.pixel(0, top - 1), dialog.palette().color(QPalette::Window).rgb());
}

void SkinnedDialogTest::missingSkinLeavesTheStandardBackground()
{
    TestPictures files;
    CSkinnedDialog dialog;
    QVERIFY(!dialog.LoadSkin(files.Missing("Preview.bmp")));
    QVERIFY(!dialog.HasSkin());
    dialog.setFixedSize(40, 30);

    const QImage shown = Rendered(&dialog);
    const QRgb standard = dialog.palette().color(QPalette::Window).rgb();
    QCOMPARE(shown.pixel(0, 0), standard);
    // The far corner of the 40 x 30 dialog.
    QCOMPARE(shown.pixel(39, 29), standard);
}

void SkinnedDialogTest::failedLoadDropsTheEarlierSkin()
{
    TestPictures files;
    CSkinnedDialog dialog;
    QVERIFY(dialog.LoadSkin(files.Write("Skin.bmp", FilledPicture(10, 10, Qt::red))));
    // A failed load must not leave the old picture showing, so callers cannot count on keeping it.
    QVERIFY(!dialog.LoadSkin(files.Missing("Skin.bmp")));
    QVERIFY(!dialog.HasSkin());
}

void SkinnedDialogTest::staticControlsShowTheSkinEditableEditsKeepTheirBackground()
{
    TestPictures files;
    const QColor skinColour(20, 120, 40);
    CSkinnedDialog dialog;
    dialog.LoadSkin(files.Write("Skin.bmp", FilledPicture(300, 200, skinColour)));
    dialog.setFixedSize(300, 200);
    // The controls hold no text, so a pixel inside them shows only their background.
    auto* label = new QLabel(QString(), &dialog);
    label->setGeometry(0, 0, 50, 20);
    auto* group = new QGroupBox(&dialog);
    group->setGeometry(60, 0, 50, 40);
    auto* editable = new QLineEdit(&dialog);
    editable->setGeometry(0, 50, 80, 24);
    auto* readOnly = new QLineEdit(&dialog);
    readOnly->setGeometry(100, 50, 80, 24);
    readOnly->setReadOnly(true);
    auto* disabled = new QLineEdit(&dialog);
    disabled->setGeometry(200, 50, 80, 24);
    disabled->setEnabled(false);
    auto* readOnlyText = new QPlainTextEdit(&dialog);
    readOnlyText->setGeometry(0, 100, 120, 60);
    readOnlyText->setReadOnly(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QImage shown = Rendered(&dialog);
    const QRgb skin = skinColour.rgb();
    // The points are the centres of the controls, clear of their frames. For the read-only edit at
    // (100, 50), 80 x 24 in size, that is 100 + 40 = 140 and 50 + 12 = 62.
    QCOMPARE(shown.pixel(25, 10), skin);
    // The style's group-box frame may tint its inside by a shade, but fills nothing.
    QVERIFY(qAbs(qGreen(shown.pixel(85, 20)) - qGreen(skin)) <= 2);
    QCOMPARE(shown.pixel(40, 62), QApplication::palette().color(QPalette::Base).rgb());
    QCOMPARE(shown.pixel(140, 62), skin);
    QCOMPARE(shown.pixel(240, 62), skin);
    QCOMPARE(shown.pixel(60, 130), skin);

    // Made editable later, the edit gets its own background back.
    readOnly->setReadOnly(false);
    // The background has to follow the read-only state while the dialog is open, not just the
    // state the edit had when first shown.
    QCOMPARE(Rendered(&dialog).pixel(140, 62), QApplication::palette().color(QPalette::Base).rgb());
}

void SkinnedDialogTest::dialogUnitsConvertWithTheBaseUnits_data()
{
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("dialogUnits");
    QTest::addColumn<QRect>("pixels");
    // The dialog font at 96 dpi has base units 6 by 13.
    QTest::newRow("main window") << 6 << 13 << QRect(0, 0, 484, 290) << QRect(0, 0, 726, 471);
    // Across, a unit is a quarter of baseX; down, an eighth of baseY; fractions are dropped. Here
    // 425 * 6 / 4 = 637.5 gives 637 and 269 * 13 / 8 = 437.125 gives 437. The size is converted by
    // itself: 57 * 6 / 4 = 85.5 gives 85, so the right edge is 637 + 85 = 722, while converting
    // 425 + 57 = 482 directly would give 723.
    QTest::newRow("Repair button") << 6 << 13 << QRect(425, 269, 57, 14) << QRect(637, 437, 85, 22);
    // With 7 by 16, 34 * 7 / 4 = 59.5 gives 59, while 28 * 16 / 8 is exactly 56.
    QTest::newRow("wider font") << 7 << 16 << QRect(1, 3, 34, 28) << QRect(1, 6, 59, 56);
}

void SkinnedDialogTest::dialogUnitsConvertWithTheBaseUnits()
{
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, dialogUnits);
    QFETCH(QRect, pixels);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as one
    // between macro arguments.
    QCOMPARE((DialogBaseUnits{baseX, baseY}.ToPixels(dialogUnits)), pixels);
}

void SkinnedDialogTest::controlsAreFoundByTheirId()
{
    CSkinnedDialog dialog;
    auto* browse = new QPushButton(&dialog);
    auto* label = new QLabel(&dialog);
    CSkinnedDialog::SetControlId(browse, 1001);
    CSkinnedDialog::SetControlId(label, 1037);
    QCOMPARE(dialog.ControlById<QPushButton>(1001), browse);
    QCOMPARE(dialog.ControlById<QLabel>(1037), label);
    // The id exists but belongs to a label, so asking for a button gives null rather than a
    // wrongly typed pointer.
    QCOMPARE(dialog.ControlById<QPushButton>(1037), nullptr);
    QCOMPARE(dialog.ControlById<QWidget>(1002), nullptr);
}

void SkinnedDialogTest::captionsKeepTheirWholeText()
{
    CSkinnedDialog dialog;
    const DialogBaseUnits units = dialog.BaseUnits();
    // Ten units are too narrow for this text, so the label has to become wider than its template.
    QLabel* cut = dialog.AddCaptionDlu(QStringLiteral("File Name  :"), 25, 13, 10, 9);
    QLabel* roomy = dialog.AddCaptionDlu(QStringLiteral("/"), 76, 35, 30, 8);

    QCOMPARE(cut->parentWidget(), &dialog);
    QCOMPARE(cut->pos(), units.ToPixels(QRect(25, 13, 10, 9)).topLeft());
    QCOMPARE(cut->height(), units.ToPixels(QRect(25, 13, 10, 9)).height());
    // Makes sure the text really is too long in the font in use; otherwise the next check would
    // say little about widening.
    QVERIFY(cut->width() > units.ToPixels(QRect(25, 13, 10, 9)).width());
    QCOMPARE(cut->width(), cut->sizeHint().width());
    // A text that fits leaves the template's rectangle as it is; the label is not shrunk to its
    // text.
    QCOMPARE(roomy->geometry(), units.ToPixels(QRect(76, 35, 30, 8)));
}

void SkinnedDialogTest::grownDialogDrawsTheSkinEdgesOnAndMovesAnchoredControls()
{
    TestPictures files;
    ResizableDialog dialog;
    dialog.SetDialogSizeDlu(100, 50);
    // The template size, from which growth is measured. The skin is made just as large, so
    // whatever lies beyond the picture comes from growth.
    const QSize base = dialog.size();
    const QImage skin = PatternPicture(base.width(), base.height());
    QVERIFY(dialog.LoadSkin(files.Write("Skin.bmp", skin)));
    QCOMPARE(dialog.minimumSize(), base);
    QVERIFY(dialog.maximumSize().width() > base.width());

    struct Case {
        const char* name;
        Anchors anchors;
        QPoint moved; // for a growth of 41 x 30
        QSize stretched;
    };
    // The growth of 41 is odd on purpose: half of it is 20.5, and the centred control is expected
    // to move by 21.
    const Case cases[] = {
        {"stays", kStayTopLeft, {0, 0}, {0, 0}},
        {"stretches right", kStretchRight, {0, 0}, {41, 0}},
        {"follows bottom left", kFollowBottomLeft, {0, 30}, {0, 0}},
        {"stays centred", kFollowBottomCentre, {21, 30}, {0, 0}},
        {"follows bottom right", kFollowBottomRight, {41, 30}, {0, 0}},
    };
    QList<QLabel*> labels;
    for (const Case& c : cases) {
        labels += new QLabel(&dialog);
        dialog.PlaceDlu(labels.last(), 10, 20, 30, 8, c.anchors);
    }
    // The labels all share one template place, so the first one's geometry before any growth is
    // the reference for the rest.
    const QRect place = labels.first()->geometry();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Grown in two steps: each edge ends where one step would have put it.
    dialog.resize(base + QSize(20, 10));
    dialog.resize(base + QSize(41, 30));
    // Growth counts from the template size, not from the last resize, which added only 21 x 20.
    QCOMPARE(dialog.Growth(), QSize(41, 30));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Case& c = cases[i];
        QCOMPARE(labels[i]->geometry(), QRect(place.topLeft() + c.moved, place.size() + c.stretched));
    }
    // Placed while grown: where it belongs for this growth.
    auto* late = new QLabel(&dialog);
    // Placing has to add the present growth at once, because no resize follows that would move the
    // label.
    dialog.PlaceDlu(late, 10, 20, 30, 8, kFollowBottomRight);
    QCOMPARE(late->geometry(), place.translated(41, 30));

    // Beyond the picture, its last column goes on to the right, its last row down.
    const QImage shown = Rendered(&dialog);
    const int lastX = skin.width() - 1;
    const int lastY = skin.height() - 1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Clamping the coordinates repeats the edges: to the right, x stays at lastX; below, y
            // stays at lastY; and the outer corner takes the picture's last pixel. The labels are
            // empty and let the skin through, so their areas can be compared too.
            const QRgb expected = skin.pixel(qMin(x, lastX), qMin(y, lastY));
            if (shown.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }

    // Back to the template size, everything is back in its place; smaller is refused.
    dialog.resize(base - QSize(30, 30));
    // The minimum size stops the dialog at its template size, so the growth is zero again and not
    // negative.
    QCOMPARE(dialog.size(), base);
    for (QLabel* label : labels)
        QCOMPARE(label->geometry(), place);
}

QTEST_MAIN(SkinnedDialogTest)
#include "tst_skinned_dialog.moc"
