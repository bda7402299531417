#include "skin/StartupSplash.h"

#include "platform/Sleep.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kFadeStepMs = 20;

// The splash hides itself this long after Show() if the event loop gets to run meanwhile; the
// start-up hides it sooner, with the event loop held by its sleep.
constexpr int kSplashAutoHideMs = 2000;

} // namespace

StartupSplash::StartupSplash(int autoHideMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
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
    m_picture = QImage(fullPath).convertToFormat(QImage::Format_RGB32);
    if (m_picture.isNull())
        return false;

    setFixedSize(m_picture.size());
    setMask(QBitmap::fromImage(m_picture.createMaskFromColor(keyColour | 0xff000000u, Qt::MaskOutColor)));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - m_picture.width()) / 2, screen.y() + (screen.height() - m_picture.height()) / 2);
    return true;
}

void StartupSplash::Show()
{
    // Without a picture the window has no size: there is nothing to show or fade.
    if (m_picture.isNull())
        return;
    setWindowOpacity(0.0);
    show();
    raise();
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
    painter.drawImage(0, 0, m_picture);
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
