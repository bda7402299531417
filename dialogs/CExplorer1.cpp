#include "dialogs/CExplorer1.h"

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

void CExplorer1::Navigate(const QString& address)
{
    const QString file = FileOfAddress(address);
    if (file.isEmpty()) {
        m_document->close();
        m_strFile.clear();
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

void CExplorer1::LoadFile(const QString& path)
{
    m_document->close();
    m_strFile = path;
    // A file that is not a readable PDF leaves the viewer empty, as a browser shows an error page.
    m_document->load(path);
}
