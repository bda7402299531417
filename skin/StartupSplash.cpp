#include "skin/StartupSplash.h"

#include "platform/Sleep.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int kFadeStepMs = 20;

// The splash hides itself this long after Show() if the event loop gets to run meanwhile; the
// start-up hides it sooner, with the event loop held by its sleep.
constexpr int kSplashAutoHideMs = 2000;

// The region of every pixel whose colour differs from the key colour.
QBitmap ShapeWithout(const QImage& picture, QRgb keyColour)
{
    QImage shape = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            line[x] = (line[x] & RGB_MASK) == (keyColour & RGB_MASK) ? 0 : 0xff000000u;
    }
    return QPixmap::fromImage(shape).mask();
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
    m_picture = DensityPicture::Load(fullPath).Mapped(
        [](const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); });
    if (m_picture.IsNull())
        return false;

    // The shape is cut in logical pixels, from the picture itself; the companion's soft edges
    // were blended for the same outline.
    const QSize size = m_picture.Size();
    setFixedSize(size);
    setMask(ShapeWithout(m_picture.Base(), keyColour));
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
