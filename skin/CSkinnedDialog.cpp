#include "skin/CSkinnedDialog.h"

#include "platform/WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Edit fields answer like static texts while they cannot be edited: the skin shows behind
// their text. Editable ones keep their own background.
bool IsEditField(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control)
           || qobject_cast<const QPlainTextEdit*>(control);
}

bool IsReadOnlyEdit(const QWidget* control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(control))
        return text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->isReadOnly();
    return false;
}

void SetEditBackground(QWidget* edit, bool seeThrough)
{
    QPalette palette = edit->palette();
    const QPalette standard = QApplication::palette(edit);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool transparent = seeThrough || group == QPalette::Disabled;
        palette.setBrush(group, QPalette::Base,
                         transparent ? QBrush(Qt::transparent) : standard.brush(group, QPalette::Base));
    }
    edit->setPalette(palette);
}

} // namespace

CSkinnedDialog::CSkinnedDialog(QWidget* parent) : QDialog(parent)
{
    SetFrameBoxes(Qt::Dialog, false);
    setFont(DialogFont());
}

void CSkinnedDialog::SetFrameBoxes(Qt::WindowType type, bool minimiseBox)
{
    setWindowFlags(FixedWindowFrame(type, minimiseBox));
}

void CSkinnedDialog::HideKeepingRun()
{
    // QDialog::setVisible(false) hides and then ends the running exec(); the plain widget hide
    // does only the first.
    QWidget::setVisible(false);
}

bool CSkinnedDialog::LoadSkin(const QString& fullPath)
{
    m_skin = DensityPicture::Load(fullPath);
    update();
    return HasSkin();
}

DialogBaseUnits CSkinnedDialog::BaseUnits() const
{
    return BaseUnitsOf(font());
}

void CSkinnedDialog::SetMenuBar(QMenuBar* menuBar)
{
    m_menuBar = menuBar;
    m_nClientTop = menuBar ? menuBar->sizeHint().height() : 0;
    FitToClientSize();
}

void CSkinnedDialog::SetDialogSizeDlu(int width, int height)
{
    m_clientSize = BaseUnits().ToPixels(QSize(width, height));
    FitToClientSize();
}

void CSkinnedDialog::FitToClientSize()
{
    if (m_clientSize.isValid())
        setFixedSize(m_clientSize.width(), m_clientSize.height() + m_nClientTop);
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_nClientTop);
}

void CSkinnedDialog::PlaceDlu(QWidget* control, int x, int y, int width, int height) const
{
    control->setGeometry(BaseUnits().ToPixels(QRect(x, y, width, height)).translated(ClientOrigin()));
}

QLabel* CSkinnedDialog::AddCaptionDlu(const QString& text, int x, int y, int width, int height)
{
    auto* caption = new QLabel(text, this);
    PlaceDlu(caption, x, y, width, height);
    caption->resize(qMax(caption->width(), caption->sizeHint().width()), caption->height());
    return caption;
}

void CSkinnedDialog::SetControlId(QWidget* control, int id)
{
    control->setObjectName(QString::number(id));
}

void CSkinnedDialog::paintEvent(QPaintEvent* event)
{
    // The window system has already filled the standard background; the skin goes over it
    // at its natural size, so whatever it does not cover stays standard. Between the two
    // densities (a ratio of 1.5) the companion is drawn reduced, smoothly.
    if (HasSkin()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ClientOrigin(), m_skin.For(painter));
    }
    QDialog::paintEvent(event);
}

bool CSkinnedDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished) {
        if (auto* control = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            LetSkinShowThrough(control);
    } else if (event->type() == QEvent::Show) {
        for (QWidget* control : findChildren<QWidget*>())
            LetSkinShowThrough(control);
    }
    return QDialog::event(event);
}

bool CSkinnedDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ReadOnlyChange) {
        if (auto* edit = qobject_cast<QWidget*>(watched))
            SetEditBackground(edit, IsReadOnlyEdit(edit));
    }
    return QDialog::eventFilter(watched, event);
}

void CSkinnedDialog::LetSkinShowThrough(QWidget* control)
{
    if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control)
        || qobject_cast<QAbstractButton*>(control)) {
        control->setAutoFillBackground(false);
    } else if (IsEditField(control)) {
        SetEditBackground(control, IsReadOnlyEdit(control));
        control->installEventFilter(this);
    }
}
