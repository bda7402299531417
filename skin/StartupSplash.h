#pragma once

#include "skin/DensityPicture.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

// The start-up splash: a frameless, top-most window without a task-bar entry, shaped like its
// picture (pixels of the key colour are cut out), centred on the screen, fading in when shown
// and out when hidden. Clicks and keys do not hide it. Size and shape come from the picture file;
// on a denser screen its companion (skin/DensityPicture.h) is what is drawn.
//
// Fades run on the calling thread and step through SleepMs() (platform/Sleep.h), so they take
// no time in tests.
class StartupSplash : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeInMs = 500;
    static constexpr int kFadeOutMs = 200;

    // autoHideMs > 0 hides the splash by itself that long after Show(), should the event loop
    // run meanwhile.
    explicit StartupSplash(int autoHideMs = 0);

    // Sets the picture from a file; the window takes its size and its shape (every pixel whose
    // colour differs from keyColour) and is centred on the screen. A file that cannot be loaded
    // leaves the splash without size or shape: showing it shows nothing.
    bool SetBitmap(const QString& fullPath, QRgb keyColour);

    // Moves the window to its place without activating it and fades it in.
    void Show();

    // Fades the window out and destroys it (the object deletes itself later).
    void Hide();

    const QImage& Picture() const { return m_picture.Base(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fade(qreal from, qreal to, int durationMs);

    DensityPicture m_picture;
    QTimer m_autoHide;
};

// Key colour of the splash picture.
inline constexpr QRgb kSplashKeyColour = qRgb(255, 0, 240);

// Milliseconds the splash stays on screen between fade-in and fade-out.
inline constexpr int kSplashHoldMs = 2500;

// The start-up's splash: shows "Flash.bmp" of the application's picture folder (full path
// given), holds it kSplashHoldMs through SleepMs(), then fades it out and destroys it.
void ShowStartupSplash(const QString& flashBitmapPath);
