#include "skin/StartupSplash.h"

#include "platform/Sleep.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <optional>

namespace {

constexpr int kFadeStepMs = 20;

// The splash hides itself this long after Show() if the event loop gets to run meanwhile; the
// start-up hides it sooner, with the event loop held by its sleep.
constexpr int kSplashAutoHideMs = 2000;

bool IsKey(QRgb pixel, QRgb keyColour)
{
    return (pixel & RGB_MASK) == (keyColour & RGB_MASK);
}

// The region of every pixel whose colour differs from the key colour.
QBitmap ShapeWithout(const QImage& picture, QRgb keyColour)
{
    QImage shape = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            line[x] = IsKey(line[x], keyColour) ? 0 : 0xff000000u;
    }
    return QPixmap::fromImage(shape).mask();
}

// The colour of a drawn pixel among the eight around (x, y), if there is one.
std::optional<QRgb> DrawnNeighbour(const QImage& picture, int x, int y, QRgb keyColour)
{
    for (int ny = qMax(0, y - 1); ny <= qMin(picture.height() - 1, y + 1); ++ny) {
        for (int nx = qMax(0, x - 1); nx <= qMin(picture.width() - 1, x + 1); ++nx) {
            if (const QRgb pixel = picture.pixel(nx, ny); !IsKey(pixel, keyColour))
                return pixel;
        }
    }
    return std::nullopt;
}

// The shape is cut in logical pixels, but a companion's outline is finer: some of its key-coloured
// pixels lie inside the shape, and a companion reduced for a ratio of 1.5 blends those just
// outside into its edge. Key-coloured pixels next to the drawing take a drawn neighbour's
// colour, two pixels deep, so no key colour shows at any ratio; outside the shape every pixel
// is cut whatever its colour.
QImage KeyColourCovered(const QImage& picture, QRgb keyColour)
{
    constexpr int kDepth = 2;
    QImage covered = picture;
    for (int pass = 0; pass < kDepth; ++pass) {
        const QImage before = covered;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (!IsKey(before.pixel(x, y), keyColour))
                    continue;
                if (const std::optional<QRgb> colour = DrawnNeighbour(before, x, y, keyColour))
                    covered.setPixel(x, y, *colour);
            }
        }
    }
    return covered;
}

} // namespace

StartupSplash::StartupSplash(int autoHideMs)
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    m_autoHide.setSingleShot(true);
    m_autoHide.setInterval(autoHideMs);
    connect(&m_autoHide, &QTimer::timeout, this, &StartupSplash::Hide);
}

bool StartupSplash::SetBitmap(const QString& fullPath, QRgb keyColour)
{
    const DensityPicture loaded = DensityPicture::Load(fullPath).Mapped(
        [](const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); });
    if (loaded.IsNull()) {
        m_picture = {};
        return false;
    }

    // Size and shape are the picture's own, in logical pixels.
    const QSize size = loaded.Size();
    setFixedSize(size);
    setMask(ShapeWithout(loaded.Base(), keyColour));
    m_picture = loaded.Mapped([keyColour](const QImage& picture) { return KeyColourCovered(picture, keyColour); });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
    return true;
}

void StartupSplash::Show()
{
    // Without a picture the window has no size: there is nothing to show or fade.
    if (m_picture.IsNull())
        return;
    setWindowOpacity(0.0);
    show();
    Fade(0.0, 1.0, kFadeInMs);
    if (m_autoHide.interval() > 0)
        m_autoHide.start();
}

void StartupSplash::Hide()
{
    m_autoHide.stop();
    if (isVisible())
        Fade(1.0, 0.0, kFadeOutMs);
    close();
}

void StartupSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, m_picture.For(painter));
}

void StartupSplash::Fade(qreal from, qreal to, int durationMs)
{
    // Each step lets the window system draw the window, but no input reaches the program.
    const int steps = durationMs / kFadeStepMs;
    for (int step = 1; step <= steps; ++step) {
        setWindowOpacity(from + (to - from) * step / steps);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SleepMs(kFadeStepMs);
    }
}

void ShowStartupSplash(const QString& flashBitmapPath)
{
    // The splash deletes itself once its window is closed; nothing keeps a reference.
    auto* splash = new StartupSplash(kSplashAutoHideMs);
    splash->SetBitmap(flashBitmapPath, kSplashKeyColour);
    splash->Show();
    SleepMs(kSplashHoldMs);
    splash->Hide();
}
