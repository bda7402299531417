#pragma once

#include "skin/Anchors.h"
#include "skin/DensityPicture.h"
#include "skin/DialogUnits.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <vector>

class QLabel;
class QMenuBar;
class QPainter;

// Base of every dialog of the program: a skin picture painted behind the client area and
// controls that let it show through.
//
// The skin is drawn unscaled with its top-left corner at the client origin: (0, 0), or just below
// the menu bar of a dialog that has one; what it does not cover keeps the standard window
// background, except in a dialog the user may resize, where the skin's last column and last
// row are drawn on to the right and bottom edges. Its size is the picture file's, in logical
// pixels; on a denser screen the picture's high-density companion (skin/DensityPicture.h) fills
// that same area. Labels, group boxes, check and radio boxes, push buttons and read-only or
// disabled edit fields draw no background of their own; editable edit fields, lists, progress bars
// and scroll bars keep theirs.
//
// Controls are laid out in dialog units of DialogFont(), and carry their control id as their
// objectName so code and tests find them by id.
class CSkinnedDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSkinnedDialog(QWidget* parent = nullptr);

    // Loads the skin from a picture file and its companion, replacing any skin loaded before.
    // A missing or unreadable file leaves the dialog without a skin (standard background);
    // nothing is reported. Returns whether a picture was loaded.
    bool LoadSkin(const QString& fullPath);
    bool HasSkin() const { return !m_skin.IsNull(); }
    const DensityPicture& Skin() const { return m_skin; }

    // The dialog font's base units, from which every dialog-unit size below is converted.
    DialogBaseUnits BaseUnits() const;

    // Puts a menu bar along the top, outside the client area as a window's menu is: the client
    // area, its skin and its placements start below the bar, and the dialog grows by its height.
    void SetMenuBar(QMenuBar* menuBar);

    // The top-left corner of the client area in the dialog's coordinates.
    QPoint ClientOrigin() const { return QPoint(0, m_nClientTop); }

    // Sizes the client area to a template size given in dialog units: the dialog's size, or its
    // smallest one when the user may resize it.
    void SetDialogSizeDlu(int width, int height);

    // What the client area has grown beyond its template size.
    QSize Growth() const { return m_layoutGrowth; }

    // Places a control at a template position and size given in dialog units, relative to the
    // client origin. When the dialog grows, the control's edges follow its right and bottom
    // edges as the anchors say (from wherever the control stands then).
    void PlaceDlu(QWidget* control, int x, int y, int width, int height, const Anchors& anchors = kStayTopLeft);

    // Adds a fixed text placed as PlaceDlu does, widened to its whole text where the template's
    // width is too small: the dialog font runs a little wider than the templates' one, and a
    // caption must not lose its end.
    QLabel* AddCaptionDlu(const QString& text, int x, int y, int width, int height,
                          const Anchors& anchors = kStayTopLeft);

    // Hides the window while its modal run goes on. QDialog::hide() would end that run: a window
    // that steps aside for the one it opens (the main window for the Preview) must find its run
    // still there when it shows itself again.
    void HideKeepingRun();

    // Marks a control with its control id (stored as its objectName).
    static void SetControlId(QWidget* control, int id);

    // The control of that id below this dialog, or nullptr.
    template <typename T> T* ControlById(int id) const { return findChild<T*>(QString::number(id)); }

protected:
    // The frame's boxes of a window of fixed size (FixedWindowFrame, platform/WindowFrame.h): a
    // caption with the window menu and a close box, a minimise box when asked, never a maximise box.
    void SetFrameBoxes(Qt::WindowType type, bool minimiseBox);
    // Lets the user resize and maximise the window (ResizableWindowFrame), never below its
    // template size. Called before the dialog's size is set.
    void AllowResizing(Qt::WindowType type);

    // A resizable dialog whose artwork has parts that must follow the right and bottom edges:
    // the skin is cut at this column and row (dialog units of the client area); what lies right of
    // and below them moves with the grown edges, and the column and row before the cut are drawn
    // on over the width and height gained. Without it, only the picture's edges are drawn on.
    void StretchSkinAt(int xDlu, int yDlu);

    // Draws one row of the skin stretched over the target's height: the target's x and y are in
    // the dialog, its left edge picks the row's first pixel, and past the picture's right edge the
    // row's last pixel goes on.
    void DrawSkinRow(QPainter& painter, int row, const QRect& target) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LetSkinShowThrough(QWidget* control);
    void FitToClientSize();
    QSize LiveGrowth() const;
    void ExtendSkinEdges(QPainter& painter) const;
    void DrawSkinCutForGrowth(QPainter& painter) const;

    struct AnchoredControl {
        QPointer<QWidget> control;
        Anchors anchors;
    };

    DensityPicture m_skin;
    bool m_bResizable = false;
    std::vector<AnchoredControl> m_anchored; // the controls that follow the right or bottom edge
    QSize m_layoutGrowth{0, 0};              // the growth the controls stand for now
    QMenuBar* m_menuBar = nullptr;
    int m_nClientTop = 0;       // height of the menu bar above the client area
    QSize m_clientSize;         // from SetDialogSizeDlu; invalid until then
    QPoint m_stretchAt{-1, -1}; // from StretchSkinAt, in pixels of the client area; none while negative
};
