// Reading in the Preview: the viewer grows with the window (and the ground it stands on with it),
// the page being read is shown under it ("Page 3 of 41"), and keys zoom and turn the pages of the
// shown document wherever the focus is in the window.

#include "dialogs/CPreview.h"

#include "app/AppState.h"
#include "dialogs/CExplorer1.h"
#include "skin/CTransparentStatic.h"
#include "skin/LabelText.h"

#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>

#include <functional>

namespace {
// Where the pane right of the brand panel begins in the template: the band under the viewer
// starts there too.
constexpr int kPaneLeftDlu = 140;
} // namespace

void CPreview::SetUpReadingKeys()
{
    auto key = [this](const QList<QKeySequence>& keys, std::function<void(CExplorer1&)> act) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, this, [this, act] {
            if (m_pShownViewer)
                act(*m_pShownViewer);
        });
    };
    // Ctrl with "=" too: the key that carries "+" where it needs Shift.
    key({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [](CExplorer1& v) { v.ZoomIn(); });
    key({QKeySequence::ZoomOut}, [](CExplorer1& v) { v.ZoomOut(); });
    key({QKeySequence(Qt::CTRL | Qt::Key_0)}, [](CExplorer1& v) { v.FitToWidth(); });
    key({QKeySequence(Qt::Key_PageDown)}, [](CExplorer1& v) { v.GoToPage(v.CurrentPage() + 1); });
    key({QKeySequence(Qt::Key_PageUp)}, [](CExplorer1& v) { v.GoToPage(v.CurrentPage() - 1); });
    key({QKeySequence(Qt::Key_Home)}, [](CExplorer1& v) { v.GoToPage(1); });
    key({QKeySequence(Qt::Key_End)}, [](CExplorer1& v) { v.GoToLastPage(); });
}

void CPreview::ShowPageNumber()
{
    const int count = m_pShownViewer ? m_pShownViewer->PageCount() : 0;
    m_lblPage->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(m_pShownViewer->CurrentPage()).arg(count)
                                 : QString());
}

void CPreview::resizeEvent(QResizeEvent* event)
{
    CSkinnedDialog::resizeEvent(event);
    if (!m_bInitialised)
        return; // the initialisation places the viewers
    TakeWindowRect();
    if (m_pShownViewer)
        PlaceViewer(m_pShownViewer, true);
    // The path label has grown or shrunk: more or less of the path shows.
    if (FileNode* current = CurrentFileNode())
        SetPathText(m_lblSourceFile, current->strPath);
}

// The skin's band under the viewer was drawn for the template's height, and the viewer grows down
// over it: beside the viewer, the ground it stands on (the skin's row where it ended in the
// template) goes on down to its new bottom, so the band shows only below it.
void CPreview::PaintViewerGround()
{
    const int gained = Growth().height();
    if (gained <= 0 || !HasSkin() || !m_pShownViewer)
        return;
    const int from = m_pShownViewer->y() + m_pShownViewer->height() - gained;
    const int left = BaseUnits().ToPixelsX(kPaneLeftDlu);
    QPainter painter(this);
    DrawSkinRow(painter, from - 1 - ClientOrigin().y(), QRect(left, from, width() - left, gained));
}
