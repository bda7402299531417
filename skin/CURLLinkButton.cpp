#include "skin/CURLLinkButton.h"

CURLLinkButton::CURLLinkButton(QWidget* parent) : QPushButton(parent) { Init(); }
CURLLinkButton::CURLLinkButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) { Init(); }
void CURLLinkButton::Init() {}
void CURLLinkButton::SetVisited() { m_bVisited = true; update(); }
QColor CURLLinkButton::CurrentTextColour() const { return m_linkColour; }
void CURLLinkButton::paintEvent(QPaintEvent* event) { QPushButton::paintEvent(event); }
void CURLLinkButton::enterEvent(QEnterEvent* event) { QPushButton::enterEvent(event); }
void CURLLinkButton::leaveEvent(QEvent* event) { QPushButton::leaveEvent(event); }
void CURLLinkButton::focusOutEvent(QFocusEvent* event) { QPushButton::focusOutEvent(event); }
bool CURLLinkButton::event(QEvent* event) { return QPushButton::event(event); }
bool CURLLinkButton::HandleKey(QKeyEvent*) { return false; }
void CURLLinkButton::OpenLink() {}
const QFont& CURLLinkButton::LinkFont() { return m_linkFont; }
