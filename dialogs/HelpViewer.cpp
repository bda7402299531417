#include "dialogs/HelpViewer.h"

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

QPointer<QTextBrowser> g_pHelpViewer;

QTextBrowser* CreateHelpViewer()
{
    auto* viewer = new QTextBrowser(QApplication::activeModalWidget());
    viewer->setWindowFlag(Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(kHelpWindowCaption);
    viewer->setOpenExternalLinks(true);
    viewer->resize(720, 600);
    return viewer;
}

}  // namespace

void ShowHelpViewer(const QString& fullName)
{
    if (!g_pHelpViewer)
        g_pHelpViewer = CreateHelpViewer();
    // A missing file leaves the window empty, as a help viewer shows a name it cannot open.
    g_pHelpViewer->setSource(QUrl::fromLocalFile(fullName));
    g_pHelpViewer->show();
    g_pHelpViewer->raise();
    g_pHelpViewer->activateWindow();
}
