// dovrel-help, the viewer of the application folder. It shows one HTML document in a window
// captioned "Help - Dovrel for Adobe PDF", the caption by which the program finds an open help
// window, also when the document cannot be shown. Given "--log" first, it shows the activity log
// read-only under its own caption instead, and follows the file as runs add to it. It runs as a
// process of its own, so the program's modal windows never block it and it stays open while they
// come and go.
//
// The document's name is the rest of the arguments joined by single spaces: the shell splits its
// parameter text at every space and the name is passed unquoted.

#include "dialogs/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Reads the log again, keeping the view at its end when it was there.
void ShowLog(QTextBrowser& viewer, const QString& path)
{
    QScrollBar* bar = viewer.verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        viewer.setPlainText(QString::fromUtf8(file.readAll()));
    else
        viewer.setPlainText(QStringLiteral("No run has been logged yet:\n%1").arg(path));
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool log = !arguments.isEmpty() && arguments.first() == kLogViewerSwitch;
    if (log)
        arguments.removeFirst();
    const QString fullName = arguments.join(' ');

    QTextBrowser viewer;
    QFileSystemWatcher watcher;
    if (log) {
        viewer.setLineWrapMode(QTextEdit::NoWrap);
        viewer.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        ShowLog(viewer, fullName);
        // The log is written piece by piece, and started afresh when it grows too large: its
        // folder is watched too, as a file that is replaced drops out of a file watch.
        watcher.addPath(fullName);
        watcher.addPath(QFileInfo(fullName).absolutePath());
        const auto reload = [&] {
            if (!watcher.files().contains(fullName) && QFileInfo::exists(fullName))
                watcher.addPath(fullName);
            ShowLog(viewer, fullName);
        };
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &viewer, reload);
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &viewer, reload);
        viewer.setWindowTitle(kLogWindowCaption);
    } else {
        viewer.setOpenExternalLinks(true);
        if (QFileInfo(fullName).isFile())
            viewer.setSource(QUrl::fromLocalFile(fullName));
        else
            viewer.setPlainText(QStringLiteral("The help file cannot be opened:\n%1").arg(fullName));
        viewer.setWindowTitle(kHelpWindowCaption);
    }
    // Whole on the screen: in its middle, smaller than the screen on a small one. The frame the
    // window manager adds is not known before the window shows; a tenth of the screen leaves it room.
    const QRect screen = viewer.screen()->availableGeometry();
    const QSize size = QSize(760, 640).boundedTo(screen.size() * 9 / 10);
    viewer.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
    viewer.show();
    return application.exec();
}
