#include "dialogs/CExplorer1.h"

#include "dialogs/DocumentLoader.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QString kBlankAddress = QStringLiteral("about:blank");
const QString kOpening = QStringLiteral("Opening the document...");
const QString kNoPage = QStringLiteral("This document has no page to show.");

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

// Screen pixels per point at scale 1, as the view draws pages.
double PixelsPerPoint()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
}
} // namespace

QString FileOfAddress(const QString& address)
{
    if (address == kBlankAddress)
        return {};
    // Only a fragment of key=value open parameters is cut: a '#' inside a folder or file name
    // stays part of the path.
    const qsizetype hash = address.lastIndexOf(u'#');
    if (hash < 0)
        return address;
    const QString fragment = address.mid(hash + 1);
    if (!fragment.contains(u'=') || fragment.contains(u'/'))
        return address;
    return address.left(hash);
}

CExplorer1::CExplorer1(QWidget* parent) : QWidget(parent), m_view(new QPdfView(this))
{
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &CExplorer1::PageChanged);
}

CExplorer1::~CExplorer1()
{
    // A viewer going away tells nothing more: the window it belongs to is going too.
    blockSignals(true);
    Close();
}

void CExplorer1::Navigate(const QString& address)
{
    // A navigation that is still loading ends here: the new one replaces it.
    CompleteAwaitedNavigation();
    const QString file = FileOfAddress(address);
    if (file.isEmpty()) {
        Close();
        emit PageChanged();
        QueueCompletion(address);
        return;
    }
    LoadFile(file);
    m_bAwaiting = true;
    m_strAwaitedAddress = address;
}

void CExplorer1::Stop()
{
    if (m_bAwaiting) {
        m_bAwaiting = false;
        Close();
        m_completions.append(m_strAwaitedAddress);
    }
    EmitCompletions();
}

void CExplorer1::ShowNoPage()
{
    Close();
    ShowMessage(kNoPage);
    emit PageChanged();
}

void CExplorer1::Refresh()
{
    if (!m_strFile.isEmpty())
        LoadFile(m_strFile);
}

int CExplorer1::PageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void CExplorer1::LoadFile(QString path)
{
    Close();
    m_strFile = std::move(path);
    ShowMessage(kOpening);
    emit PageChanged();
    m_loadCancel = LoadDocumentAsync(
        m_strFile, this, [this](const LoadedDocument& loaded) { OnLoaded(loaded); }, [this] { OnAllPagesKnown(); });
}

void CExplorer1::OnLoaded(const LoadedDocument& loaded)
{
    // The document reads its pages from the file while it is shown, so the file stays open
    // until the viewer closes. A file that is not a readable PDF shows no page, as a browser
    // shows an error page.
    m_file = loaded.file;
    m_document = loaded.document;
    if (m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0) {
        // Laying out every page needs every page's size: until they are known, the first page alone.
        m_view->setPageMode(QPdfView::PageMode::SinglePage);
        // Each document starts on its first page, fitted to the width, whatever the last one showed.
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->pageNavigator()->jump(0, {}, m_view->zoomFactor());
        m_view->setDocument(m_document.get());
        ShowMessage({});
    } else {
        ShowMessage(kNoPage);
    }
    emit PageChanged();
    // Reported here and now (this is no longer inside Navigate): a window that goes right
    // after must not lose it.
    if (m_bAwaiting) {
        m_bAwaiting = false;
        m_completions.append(m_strAwaitedAddress);
    }
    EmitCompletions();
}

void CExplorer1::OnAllPagesKnown()
{
    // The page read alone so far stays the one at the top.
    const int page = CurrentPage();
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    if (page > 1)
        GoToPage(page);
}

int CExplorer1::CurrentPage() const
{
    return PageCount() > 0 ? m_view->pageNavigator()->currentPage() + 1 : 0;
}

void CExplorer1::GoToPage(int page)
{
    const int count = PageCount();
    if (count == 0)
        return;
    const int index = qBound(1, page, count) - 1;
    QPdfPageNavigator* navigator = m_view->pageNavigator();
    // The navigator moves the view only when its page changes: to bring back the top of the page
    // being read, it passes by another page first.
    if (index == navigator->currentPage()) {
        if (count == 1) {
            m_view->verticalScrollBar()->setValue(0);
            return;
        }
        navigator->jump(index == 0 ? 1 : 0, {}, m_view->zoomFactor());
    }
    navigator->jump(index, {}, m_view->zoomFactor());
}

// The view cannot bring a last page shorter than itself to its top: it goes to the end of the
// document, where the last page is the one being read.
void CExplorer1::GoToLastPage()
{
    const int count = PageCount();
    if (count == 0)
        return;
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    if (m_view->pageNavigator()->currentPage() != count - 1)
        m_view->pageNavigator()->jump(count - 1, {}, m_view->zoomFactor());
}

double CExplorer1::Zoom() const
{
    if (m_view->zoomMode() == QPdfView::ZoomMode::Custom || PageCount() == 0)
        return m_view->zoomFactor();
    const QMargins margins = m_view->documentMargins();
    const double pageWidth = m_document->pagePointSize(CurrentPage() - 1).width() * PixelsPerPoint();
    const int room = m_view->viewport()->width() - margins.left() - margins.right();
    return pageWidth > 0 ? room / pageWidth : m_view->zoomFactor();
}

bool CExplorer1::FitsWidth() const
{
    return m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth;
}

void CExplorer1::ZoomIn()
{
    SetZoom(Zoom() * kZoomStep);
}

void CExplorer1::ZoomOut()
{
    SetZoom(Zoom() / kZoomStep);
}

void CExplorer1::FitToWidth()
{
    KeepingPlace([this] { m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
}

void CExplorer1::SetZoom(double zoom)
{
    if (PageCount() == 0)
        return;
    KeepingPlace([this, zoom] {
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(qBound(kMinZoom, zoom, kMaxZoom));
    });
}

// The place read stays in view across a change of scale: the same share of the way down.
void CExplorer1::KeepingPlace(const std::function<void()>& rescale)
{
    QScrollBar* bar = m_view->verticalScrollBar();
    const double along = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    rescale();
    bar->setValue(qRound(along * bar->maximum()));
}

bool CExplorer1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            const int turn = wheel->angleDelta().y();
            if (turn > 0)
                ZoomIn();
            else if (turn < 0)
                ZoomOut();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CExplorer1::CompleteAwaitedNavigation()
{
    if (!m_bAwaiting)
        return;
    m_bAwaiting = false;
    QueueCompletion(m_strAwaitedAddress);
}

void CExplorer1::QueueCompletion(const QString& address)
{
    m_completions.append(address);
    QMetaObject::invokeMethod(this, &CExplorer1::EmitCompletions, Qt::QueuedConnection);
}

// A handler may navigate again: what that adds is reported by the same loop, in order.
void CExplorer1::EmitCompletions()
{
    while (!m_completions.isEmpty())
        emit NavigateComplete2(m_completions.takeFirst());
}

void CExplorer1::Close()
{
    // A load under way stops; what it holds goes when it does.
    if (m_loadCancel)
        *m_loadCancel = true;
    m_loadCancel.reset();
    m_view->setDocument(nullptr);
    // The document keeps a device it did not open itself; closing ours lets the file go.
    m_document.reset();
    m_file.reset();
    m_strFile.clear();
    ShowMessage({});
}

void CExplorer1::ShowMessage(const QString& text)
{
    m_strMessage = text;
    m_view->setVisible(text.isEmpty());
    update();
}

void CExplorer1::paintEvent(QPaintEvent*)
{
    if (m_strMessage.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_strMessage);
}
