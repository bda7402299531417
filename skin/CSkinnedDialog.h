#pragma once

#include "skin/DialogUnits.h"

#include <QDialog>
#include <QPixmap>

// Base of every dialog of the program: a skin picture painted behind the client area and
// controls that let it show through.
//
// The skin is drawn unscaled with its top-left corner at (0, 0); what it does not cover keeps
// the standard window background. Labels, group boxes, check and radio boxes, push buttons
// and read-only or disabled edit fields draw no background of their own; editable edit fields,
// lists, progress bars and scroll bars keep theirs.
//
// Controls are laid out in dialog units of DialogFont(), and carry their control id as their
// objectName so code and tests find them by id.
class CSkinnedDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSkinnedDialog(QWidget* parent = nullptr);

    // Loads the skin from a picture file, replacing any skin loaded before. A missing or
    // unreadable file leaves the dialog without a skin (standard background); nothing is
    // reported. Returns whether a picture was loaded.
    bool LoadSkin(const QString& fullPath);
    bool HasSkin() const { return !m_skin.isNull(); }
    const QPixmap& Skin() const { return m_skin; }

    // The dialog font's base units, from which every dialog-unit size below is converted.
    DialogBaseUnits BaseUnits() const;

    // Sizes the client area to a template size given in dialog units (fixed size).
    void SetDialogSizeDlu(int width, int height);

    // Places a control at a template position and size given in dialog units.
    void PlaceDlu(QWidget* control, int x, int y, int width, int height) const;

    // Marks a control with its control id (stored as its objectName).
    static void SetControlId(QWidget* control, int id);

    // The control of that id below this dialog, or nullptr.
    template <typename T>
    T* ControlById(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LetSkinShowThrough(QWidget* control);

    QPixmap m_skin;
};
