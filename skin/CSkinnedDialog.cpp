#include "skin/CSkinnedDialog.h"

CSkinnedDialog::CSkinnedDialog(QWidget* parent) : QDialog(parent) {}
bool CSkinnedDialog::LoadSkin(const QString& fullPath) { return m_skin.load(fullPath); }
DialogBaseUnits CSkinnedDialog::BaseUnits() const { return BaseUnitsOf(font()); }
void CSkinnedDialog::SetDialogSizeDlu(int width, int height) { setFixedSize(BaseUnits().ToPixels(QSize(width, height))); }
void CSkinnedDialog::PlaceDlu(QWidget* control, int x, int y, int width, int height) const
{
    control->setGeometry(BaseUnits().ToPixels(QRect(x, y, width, height)));
}
void CSkinnedDialog::SetControlId(QWidget* control, int id) { control->setObjectName(QString::number(id)); }
void CSkinnedDialog::paintEvent(QPaintEvent* event) { QDialog::paintEvent(event); }
bool CSkinnedDialog::event(QEvent* event) { return QDialog::event(event); }
bool CSkinnedDialog::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
void CSkinnedDialog::LetSkinShowThrough(QWidget*) {}
