#include "dialogs/CExplorer1.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace {
const QString kBlankAddress = QStringLiteral("about:blank");
}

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

CExplorer1::CExplorer1(QWidget* parent)
    : QWidget(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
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
    const QString file = FileOfAddress(address);
    if (file.isEmpty()) {
        Close();
    } else {
        LoadFile(file);
    }
    QMetaObject::invokeMethod(this, [this, address] { emit NavigateComplete2(address); }, Qt::QueuedConnection);
}

void CExplorer1::Refresh()
{
    if (!m_strFile.isEmpty())
        LoadFile(m_strFile);
}

int CExplorer1::PageCount() const
{
    return m_document->pageCount();
}

void CExplorer1::LoadFile(QString path)
{
    Close();
    m_strFile = std::move(path);
    // The document reads its pages from the file while it is shown, so the file stays open until
    // the viewer closes. A file that is not a readable PDF leaves the viewer empty, as a browser
    // shows an error page.
    m_file = std::make_unique<QFile>(m_strFile);
    if (m_file->open(QIODevice::ReadOnly))
        m_document->load(m_file.get());
}

void CExplorer1::Close()
{
    m_document->close();
    // The document keeps a device it did not open itself; closing ours lets the file go.
    m_file.reset();
    m_strFile.clear();
}
