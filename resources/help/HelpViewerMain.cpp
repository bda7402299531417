// dovrel-help, the viewer of the application folder. It shows one HTML document in a window
// captioned "Help - Dovrel for Adobe PDF", the caption by which the program finds an open help
// window, also when the document cannot be shown. Given "--log" first, it shows the activity log
// read-only under its own caption instead, and follows the file as runs add to it. It runs as a
// process of its own, so the program's modal windows never block it and it stays open while they
// come and go.
//
// The document's name is the rest of the arguments joined by single spaces: the shell splits its
// parameter text at every space and the name is passed unquoted.
//
// Keys: Ctrl+F opens a find field (Return or F3 finds the next match, Shift+F3 the one before,
// from the end round to the start); Escape closes the find field, or else the window, as does
// Ctrl+W.

#include "dialogs/HelpViewer.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Reads the log again. The newest entries are at its end: the view starts there and follows
// what runs add while the end is in view; a reader who moved up keeps their place.
void ShowLog(QTextBrowser& viewer, const QString& path, bool first)
{
    QScrollBar* bar = viewer.verticalScrollBar();
    QTextCursor end(viewer.document());
    end.movePosition(QTextCursor::End);
    const bool following = first || viewer.viewport()->rect().intersects(viewer.cursorRect(end));
    const int place = bar->value();
    const int cursorAt = viewer.textCursor().position();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        viewer.setPlainText(QString::fromUtf8(file.readAll()));
    else
        viewer.setPlainText(QStringLiteral("No run has been logged yet:\n%1").arg(path));
    if (following) {
        viewer.moveCursor(QTextCursor::End);
        viewer.ensureCursorVisible();
    } else {
        QTextCursor cursor = viewer.textCursor();
        cursor.setPosition(std::min(cursorAt, viewer.document()->characterCount() - 1));
        viewer.setTextCursor(cursor);
        bar->setValue(place);
    }
}

// The next match of the find field's text after the viewer's cursor (before it, backward),
// going round the document's end once.
void FindNext(QTextBrowser& viewer, const QString& text, bool backward)
{
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (viewer.find(text, flags))
        return;
    QTextCursor round(viewer.document());
    round.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    viewer.setTextCursor(round);
    viewer.find(text, flags);
}

// The window's keys: find, and close.
void AddKeys(QWidget& window, QTextBrowser& viewer, QLineEdit& find)
{
    auto key = [&window](const QKeySequence& sequence, auto action) {
        QObject::connect(new QShortcut(sequence, &window), &QShortcut::activated, &window, action);
    };
    key(QKeySequence::Find, [&find] {
        find.show();
        find.setFocus();
        find.selectAll();
    });
    QObject::connect(&find, &QLineEdit::returnPressed, &window, [&] { FindNext(viewer, find.text(), false); });
    key(QKeySequence::FindNext, [&] { FindNext(viewer, find.text(), false); });
    key(QKeySequence::FindPrevious, [&] { FindNext(viewer, find.text(), true); });
    key(QKeySequence(Qt::Key_Escape), [&] {
        if (!find.isVisible()) {
            window.close();
            return;
        }
        find.hide();
        viewer.setFocus();
    });
    key(QKeySequence::Close, [&window] { window.close(); });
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

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QTextBrowser& viewer = *new QTextBrowser(&window);
    QLineEdit& find = *new QLineEdit(&window);
    find.setPlaceholderText(QStringLiteral("Find"));
    find.setClearButtonEnabled(true);
    find.hide();
    layout->addWidget(&viewer);
    layout->addWidget(&find);
    AddKeys(window, viewer, find);
    QFileSystemWatcher watcher;
    if (log) {
        viewer.setLineWrapMode(QTextEdit::NoWrap);
        viewer.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Read-only, but read with the keys: arrows, Page Up/Down, Ctrl+Home/End, Ctrl+A, Ctrl+C.
        viewer.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        ShowLog(viewer, fullName, true);
        // The log is written piece by piece, and started afresh when it grows too large: its
        // folder is watched too, as a file that is replaced drops out of a file watch.
        watcher.addPath(fullName);
        watcher.addPath(QFileInfo(fullName).absolutePath());
        const auto reload = [&] {
            if (!watcher.files().contains(fullName) && QFileInfo::exists(fullName))
                watcher.addPath(fullName);
            ShowLog(viewer, fullName, false);
        };
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &viewer, reload);
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &viewer, reload);
        window.setWindowTitle(kLogWindowCaption);
    } else {
        viewer.setOpenExternalLinks(true);
        if (QFileInfo(fullName).isFile())
            viewer.setSource(QUrl::fromLocalFile(fullName));
        else
            viewer.setPlainText(QStringLiteral("The help file cannot be opened:\n%1").arg(fullName));
        window.setWindowTitle(kHelpWindowCaption);
    }
    // Whole on the screen: in its middle, smaller than the screen on a small one. The frame the
    // window manager adds is not known before the window shows; a tenth of the screen leaves it room.
    const QRect screen = window.screen()->availableGeometry();
    const QSize size = QSize(760, 640).boundedTo(screen.size() * 9 / 10);
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
    window.show();
    viewer.setFocus();
    // Laid out only now: the end is where the view starts.
    if (log)
        viewer.ensureCursorVisible();
    return application.exec();
}
