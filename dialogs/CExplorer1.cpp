#include "dialogs/CExplorer1.h"

#include "dialogs/DocumentLoader.h"

#include <QPainter>
#include <QPdfView>
#include <QVBoxLayout>

namespace {
const QString kBlankAddress = QStringLiteral("about:blank");
const QString kOpening = QStringLiteral("Opening the document...");
const QString kNoPage = QStringLiteral("This document has no page to show.");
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
}

CExplorer1::~CExplorer1()
{
    Close();
}

void CExplorer1::Navigate(const QString& address)
{
    // A navigation that is still loading ends here: the new one replaces it.
    CompleteAwaitedNavigation();
    const QString file = FileOfAddress(address);
    if (file.isEmpty()) {
        Close();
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
        m_view->setDocument(m_document.get());
        ShowMessage({});
    } else {
        ShowMessage(kNoPage);
    }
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
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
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
