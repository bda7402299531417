#include "skin/StartupSplash.h"

StartupSplash::StartupSplash(int) {}
bool StartupSplash::SetBitmap(const QString& fullPath, QRgb) { return m_picture.load(fullPath); }
void StartupSplash::Show() { show(); }
void StartupSplash::Hide() { hide(); deleteLater(); }
void StartupSplash::paintEvent(QPaintEvent*) {}
void StartupSplash::Fade(qreal, qreal, int) {}
void ShowStartupSplash(const QString&) {}
