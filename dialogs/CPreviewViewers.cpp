// The Preview's two viewers. A viewer keeps the file it shows open, so the Preview alternates
// between them: the viewer showing the current document is sent to a blank page (which lets the
// file go), then, at the next paint, the old workspace file and its folder are deleted and the
// new document is shown in the other viewer.

#include "dialogs/CPreview.h"

#include "app/AppState.h"
#include "dialogs/CExplorer1.h"
#include "dialogs/EngineGlobals.h"
#include "platform/FileOps.h"

namespace {

const QString kBlankAddress = QStringLiteral("about:blank");
const QString kHideToolbar = QStringLiteral("#toolbar=0");

constexpr int kViewerLeft = 215;
constexpr int kViewerTop = 120;
constexpr int kViewerWidth = 500;
constexpr int kViewerBottomGap = 200;

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

void CPreview::PlaceViewer(CExplorer1* viewer, bool shown)
{
    // The rectangle's bottom edge as the platform counts it: one past its last row. The width
    // the window has grown beyond its template goes to the viewer; the height does through it.
    const int bottom = m_rcPreview.y() + m_rcPreview.height();
    const QSize size = shown ? QSize(kViewerWidth + Growth().width(), bottom - kViewerBottomGap) : QSize(0, 0);
    viewer->setGeometry(QRect(ClientOrigin() + QPoint(kViewerLeft, kViewerTop), size));
    if (shown) {
        m_pShownViewer = viewer;
        ShowPageNumber();
    }
}

// The outer rectangle, frame included, in client coordinates.
void CPreview::TakeWindowRect()
{
    const QRect outer = frameGeometry();
    m_rcPreview = QRect(outer.topLeft() - (geometry().topLeft() + ClientOrigin()), outer.size());
}

void CPreview::PlaceViewers()
{
    TakeWindowRect();
    PlaceViewer(m_viewerB, false);
    PlaceViewer(m_viewerA, true);
}

void CPreview::ShowFirstDocument()
{
    const QString output = QString::fromStdString(g_strOutputPath);
    if (!PathExists(output))
        return;
    m_bViewerA = true;
    m_strPreviewFile = output;
    m_viewerA->Navigate(output + kHideToolbar);
}

void CPreview::RequestSwitch(const QString& newFile)
{
    CExplorer1* showing = m_bViewerA ? m_viewerA : m_viewerB;
    showing->Navigate(kBlankAddress);
    m_bSwitchPending = 1;
    m_strPendingFile = newFile;
    m_bViewerA = !m_bViewerA;
}

void CPreview::CompleteSwitch()
{
    if (!m_bSwitchPending)
        return;
    m_bSwitchPending = 0;

    // The old copy may still be held by the viewer just blanked: then it stays, and the exit
    // cleanup removes it later from its own entry in g_arrWorkFiles.
    MakeWritable(m_strPreviewFile);
    DeleteFileAt(m_strPreviewFile);
    RemoveEmptyFolder(FolderOf(m_strPreviewFile));

    CExplorer1* shown = m_bViewerA ? m_viewerA : m_viewerB;
    CExplorer1* hidden = m_bViewerA ? m_viewerB : m_viewerA;
    PlaceViewer(hidden, false);
    PlaceViewer(shown, true);
    // No file (the step gave none, or it is gone since): the viewer says there is no page.
    if (m_strPendingFile.isEmpty() || !PathExists(m_strPendingFile)) {
        shown->ShowNoPage();
        return;
    }
    m_strPreviewFile = m_strPendingFile;
    shown->Navigate(m_strPendingFile + kHideToolbar);
}

void CPreview::OnNavigateComplete()
{
    g_arrWorkFiles.append(m_strPreviewFile);
    update();
}

void CPreview::StopNavigations()
{
    m_viewerA->Stop();
    m_viewerB->Stop();
}

void CPreview::BlankViewers()
{
    for (CExplorer1* viewer : {m_viewerA, m_viewerB}) {
        viewer->Navigate(kBlankAddress);
        viewer->Refresh();
    }
}
