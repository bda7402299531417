#include "skin/CTransparentStatic2.h"

CTransparentStatic2::CTransparentStatic2(QWidget* parent) : QLabel(parent) {}
void CTransparentStatic2::paintEvent(QPaintEvent* event) { QLabel::paintEvent(event); }
void CTransparentStatic2::CopyBackground() {}
