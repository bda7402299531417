// dovrel-help, the help viewer of the application folder: shows one HTML document in a window
// captioned "Help - Dovrel for Adobe PDF", the caption by which the program finds an open help
// window, also when the document cannot be shown. It runs as a process of its own, so the
// program's modal windows never block it and it stays open while they come and go.
//
// The document's name is the program's arguments joined by single spaces: the shell splits its
// parameter text at every space and the name is passed unquoted.

#include "dialogs/HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString fullName = QApplication::arguments().mid(1).join(' ');

    QTextBrowser viewer;
    viewer.setOpenExternalLinks(true);
    if (QFileInfo(fullName).isFile())
        viewer.setSource(QUrl::fromLocalFile(fullName));
    else
        viewer.setPlainText(QStringLiteral("The help file cannot be opened:\n%1").arg(fullName));
    viewer.setWindowTitle(kHelpWindowCaption);
    // Whole on the screen: in its middle, smaller than the screen on a small one. The frame the
    // window manager adds is not known before the window shows; a tenth of the screen leaves it room.
    const QRect screen = viewer.screen()->availableGeometry();
    const QSize size = QSize(760, 640).boundedTo(screen.size() * 9 / 10);
    viewer.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
    viewer.show();
    return application.exec();
}
