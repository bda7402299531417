/*
 * Tests two label classes that draw text over a dialog's skin, by rendering the dialog and
 * comparing pixels with the same area captured before the label existed. The tests show the
 * dialog, change the label's text and look for pixels that differ from the bare skin. Remains of a
 * longer text would appear as covered columns to the right of a shorter one.
 */
#include "TestPictures.h"
#include "skin/CSkinnedDialog.h"
#include "skin/CTransparentStatic.h"
#include "skin/CTransparentStatic2.h"

#include <QtTest>

namespace {

// Lies inside the 300 by 40 dialog with a 10 pixel margin, so a point such as (5, 5) shows the
// skin alone.
constexpr QRect kLabelArea(10, 10, 280, 20);

// A skinned dialog with one label of type T, and the same dialog's look without the label.
template <typename T> struct LabelOnSkin {
    TestPictures files;
    CSkinnedDialog dialog;
    T* label = nullptr;
    QImage bareSkin;

    LabelOnSkin()
    {
        dialog.LoadSkin(files.Write("SaveFile.bmp", PatternPicture(300, 40)));
        dialog.setFixedSize(300, 40);
        // Must be captured before the label is created, or the reference would contain the label.
        bareSkin = Rendered(&dialog).copy(kLabelArea);
        // The dialog is the parent and deletes the label.
        label = new T(&dialog);
        label->setGeometry(kLabelArea);
    }

    bool Show()
    {
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog);
    }

    QImage LabelArea() { return Rendered(&dialog).copy(kLabelArea); }

    // Columns of the label area, from `fromX` on, that show anything but the bare skin.
    int ColumnsCoveredFrom(const QImage& shown, int fromX) const
    {
        int covered = 0;
        for (int x = fromX; x < shown.width(); ++x) {
            for (int y = 0; y < shown.height(); ++y) {
                if (shown.pixel(x, y) != bareSkin.pixel(x, y)) {
                    ++covered;
                    // One differing pixel is enough, and stopping here counts each column once.
                    break;
                }
            }
        }
        return covered;
    }
};

const QString kLongText = QStringLiteral("/home/user/Documents/Damaged reports/annual-report-2023.pdf");
const QString kShortText = QStringLiteral("a.pdf");

} // namespace

class TransparentLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void shorterTextLeavesNoRemains();
    void copyingLabelShowsTheSkinBehindEachNewText();
    void copyingLabelKeepsItsFirstCopy();
};

void TransparentLabelsTest::shorterTextLeavesNoRemains()
{
    LabelOnSkin<CTransparentStatic> fixture;
    QVERIFY(fixture.Show());
    fixture.label->setText(kLongText);
    // The advance is where a next glyph would start; two more pixels allow for ink reaching
    // slightly past it.
    const int shortWidth = fixture.label->fontMetrics().horizontalAdvance(kShortText) + 2;
    // Proves the long text reaches well past the short one, without which the zero below would
    // mean nothing.
    QVERIFY(fixture.ColumnsCoveredFrom(fixture.LabelArea(), shortWidth) > 50);

    fixture.label->setText(kShortText);
    const QImage shown = fixture.LabelArea();
    QCOMPARE(fixture.ColumnsCoveredFrom(shown, shortWidth), 0);
    // Rules out a label that passed by drawing nothing.
    QVERIFY(fixture.ColumnsCoveredFrom(shown, 0) > 0);
}

void TransparentLabelsTest::copyingLabelShowsTheSkinBehindEachNewText()
{
    LabelOnSkin<CTransparentStatic2> fixture;
    QVERIFY(fixture.Show());
    const int shortWidth = fixture.label->fontMetrics().horizontalAdvance(kShortText) + 2;
    for (int round = 0; round < 3; ++round) {
        fixture.label->setText(kLongText);
        QVERIFY(fixture.ColumnsCoveredFrom(fixture.LabelArea(), shortWidth) > 50);
        fixture.label->setText(kShortText);
        QCOMPARE(fixture.ColumnsCoveredFrom(fixture.LabelArea(), shortWidth), 0);
    }
    QVERIFY(fixture.label->HasBackgroundCopy());
}

void TransparentLabelsTest::copyingLabelKeepsItsFirstCopy()
{
    LabelOnSkin<CTransparentStatic2> fixture;
    QVERIFY(fixture.Show());
    fixture.label->setText(kShortText);
    // Called only for its rendering, which makes the label paint; the image is dropped.
    fixture.LabelArea();
    QVERIFY(fixture.label->HasBackgroundCopy());

    // A new skin shows around the label, but the label keeps the picture it copied.
    fixture.dialog.LoadSkin(fixture.files.Write("Other.bmp", FilledPicture(300, 40, Qt::darkGreen)));
    // With no text, the label area shows only its background and can be compared whole.
    fixture.label->setText(QString());
    const QImage shown = Rendered(&fixture.dialog);
    QCOMPARE(shown.pixel(5, 5), QColor(Qt::darkGreen).rgb());
    QCOMPARE(shown.copy(kLabelArea), fixture.bareSkin);
}

QTEST_MAIN(TransparentLabelsTest)
#include "tst_transparent_labels.moc"
