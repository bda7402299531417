// Reading in the Preview, driven as a person would on the real Dovrel_Pdf under a window manager,
// which places windows as it likes unless told: the Preview opens where the user left the main
// window, shows a larger page when made larger, turns pages and zooms with the keys, and Back
// brings the main window back where it was.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QStandardPaths>
#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14); // main window
const QRect kBackButton(144, 268, 57, 14);   // Preview
const QRect kPageLabel(377, 247, 100, 8);    // Preview, below the viewer's right end
const QPoint kViewerPlace(215, 120);         // Preview client pixels below the menu bar
const QSize kGrowth(300, 200);

// Openbox for the length of the test, unless the display has a window manager already.
class WindowManager {
public:
    ~WindowManager()
    {
        if (m_openbox.state() != QProcess::NotRunning) {
            m_openbox.kill();
            m_openbox.waitForFinished();
        }
    }

    // False when none runs and openbox could not start.
    bool Run()
    {
        if (Running())
            return true;
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            return false;
        m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return WaitUntil([] { return Running(); });
    }

private:
    static bool Running()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        xprop.waitForFinished();
        return xprop.readAllStandardOutput().contains("window id");
    }

    QProcess m_openbox;
};

// The width of the page drawn across one row of the viewer, 150 pixels below its top: from the
// first white pixel to the last (the viewer's background is grey); 0 when none is drawn there.
// The row stops short of the vertical scroll bar.
int PageWidth(const QString& preview, int viewerWidth)
{
    const QPoint at = ControlRect(preview, {}).topLeft() + kViewerPlace + QPoint(0, 150);
    const QImage row = ScreenArea(QRect(at, QSize(viewerWidth - 20, 1)));
    int first = -1;
    int last = -1;
    for (int x = 0; x < row.width(); ++x) {
        if (row.pixel(x, 0) == qRgb(255, 255, 255)) {
            last = x;
            if (first < 0)
                first = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

bool NearlyEqual(int measured, double expected)
{
    return qAbs(measured - expected) <= 2;
}

// The part of a picture that differs from its top-left pixel (the background); null when none.
QImage Ink(const QImage& picture)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.isNull() ? QImage() : picture.copy(ink);
}

// What the Preview's page label shows, as the screen's pixels.
QImage PageLabel(const QString& preview)
{
    return ScreenArea(ControlRect(preview, kPageLabel).translated(kGrowth.width(), kGrowth.height()));
}

} // namespace

class tst_preview_reading_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void previewOpensInPlaceGrowsZoomsTurnsPagesAndBackRestoresTheMainWindow();
};

void tst_preview_reading_endtoend_xcb::previewOpensInPlaceGrowsZoomsTurnsPagesAndBackRestoresTheMainWindow()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    WindowManager manager;
    if (!manager.Run())
        DOVREL_QSKIP_OR_FAIL("needs a window manager (openbox and xprop)");
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/long.pdf"), DamagedPdf(5));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"long.pdf"}));

    // The user leaves the main window somewhere else than where it opened.
    XDo({"windowmove", "--sync", mainWindow, "37", "61"});
    const QRect left = WindowRect(mainWindow);
    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());
    QCOMPARE(WaitForFocus(kProgramCaption), preview); // placed and shown by the window manager
    QCOMPARE(WindowRect(preview), left);

    // Fitted to the viewer's width; made larger, the viewer and its page grow by as much.
    const int viewerWidth = 500;
    QVERIFY(WaitUntil([&] { return PageWidth(preview, viewerWidth) > 400; }));
    const int fitted = PageWidth(preview, viewerWidth);
    const QSize grown = left.size() + kGrowth;
    XDo({"windowsize", "--sync", preview, QString::number(grown.width()), QString::number(grown.height())});
    QVERIFY(WaitUntil([&] { return WindowRect(preview).size() == grown; }));
    const int wide = viewerWidth + kGrowth.width();
    QVERIFY2(WaitUntil([&] { return NearlyEqual(PageWidth(preview, wide), fitted + kGrowth.width()); }),
             qPrintable(QString("%1 wide, fitted %2").arg(PageWidth(preview, wide)).arg(fitted)));
    const double width = PageWidth(preview, wide);

    // The page keys, whichever control has the focus, change the page number under the viewer
    // (its texts are compared in tst_preview): each key shows another one, and Home the first
    // one again.
    XDo({"windowactivate", "--sync", preview});
    QVERIFY(WaitUntil([&] { return !Ink(PageLabel(preview)).isNull(); }));
    const QImage first = PageLabel(preview);
    QList<QImage> seen{first};
    for (const char* key : {"Next", "End", "Prior"}) {
        XDo({"key", key});
        QVERIFY2(WaitUntil([&] { return PageLabel(preview) != seen.last(); }), key);
        QVERIFY2(!seen.contains(PageLabel(preview)), key);
        seen += PageLabel(preview);
    }
    XDo({"key", "Home"});
    QVERIFY(WaitUntil([&] { return PageLabel(preview) == first; }));

    // Zoom: out with Ctrl+-, in with Ctrl and the wheel over the page or Ctrl++, fitted again
    // with Ctrl+0.
    const struct {
        QStringList input;
        double width;
    } zooms[] = {
        {{"key", "ctrl+minus"}, width / 1.25},
        {{"key", "ctrl+minus"}, width / 1.25 / 1.25},
        {{"keydown", "ctrl", "click", "4", "keyup", "ctrl"}, width / 1.25},
        {{"key", "ctrl+plus"}, width},
        {{"key", "ctrl+minus"}, width / 1.25},
        {{"key", "ctrl+0"}, width},
    };
    const QPoint overPage = ControlRect(preview, {}).topLeft() + kViewerPlace + QPoint(wide / 2, 150);
    XDo({"mousemove", "--sync", QString::number(overPage.x()), QString::number(overPage.y())});
    for (const auto& zoom : zooms) {
        XDo(zoom.input);
        QVERIFY2(
            WaitUntil([&] { return NearlyEqual(PageWidth(preview, wide), zoom.width); }),
            qPrintable(zoom.input.join(' ') + QString(": %1, not %2").arg(PageWidth(preview, wide)).arg(zoom.width)));
    }

    // The user moves the Preview away; Back, Yes, and the main window is where it was left.
    XDo({"windowmove", "--sync", preview, "250", "140"});
    QVERIFY(WaitUntil([&] { return WindowRect(preview).topLeft() != left.topLeft(); }));
    ClickAt(ControlRect(preview, kBackButton).translated(0, kGrowth.height()).center());
    QVERIFY(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty());
    XDo({"key", "alt+y"});
    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }));
    QCOMPARE(WaitForFocus(kProgramCaption), mainWindow);
    QCOMPARE(WindowRect(mainWindow), left);
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_preview_reading_endtoend_xcb)
#include "tst_preview_reading_endtoend_xcb.moc"
