#pragma once

// Drives the real Dovrel_Pdf of the build tree on an X display as a person would: xdotool finds
// its windows by caption, clicks controls at their template places and types into its boxes.

#include "tests/RequiredTools.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The caption every window of the program wears, as an xdotool search pattern.
inline const QString kProgramCaption = QStringLiteral("^ Dovrel for Adobe PDF$");

// Runs xdotool with these arguments; its standard output, trimmed.
QString XDo(const QStringList& arguments);

// The visible top-level windows whose caption matches the pattern.
QStringList VisibleWindows(const QString& captionPattern);

// How long a wait for the program waits before it fails: long, since the program may be slow on a
// busy machine (under a sanitizer, beside other tests); a wait ends as soon as its state holds.
inline constexpr int kPatienceMs = 120000;

// Handles events and waits until done() holds or the time is up; returns whether it held. done()
// is not asked again once it held: what it saw may be gone by then.
template <typename Predicate> bool WaitUntil(Predicate done, int ms = kPatienceMs)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
}

// Waits until a visible window whose caption matches the pattern has the keyboard focus, so keys
// sent now reach it; returns that window, or nothing when none got the focus in time.
QString WaitForFocus(const QString& captionPattern);

// Waits until this window has the keyboard focus: it is shown, on top and taking input, so a
// click or a key sent now reaches it. False when it did not get the focus in time.
bool WaitForFocusOn(const QString& window);

// Where a window's client area is on the screen.
QRect WindowRect(const QString& window);

// Where a control given by its template place (dialog units) is on the screen, in one of the
// program's windows: by default one that has the menu bar above its client area.
QRect ControlRect(const QString& window, QRect dlu, bool belowMenuBar = true);

// What the screen shows in that area (screen pixels), as RGB32.
QImage ScreenArea(const QRect& area);

// The share of a progress bar (its place on the screen) that shows its fill, in percent.
int FilledPercent(const QRect& bar);

// The pixels of text in that area: dark ones, which the skins behind the labels have none of.
int TextPixels(const QRect& area);

// Clicks that point of the screen.
void ClickAt(QPoint at);

// Clicks the middle of such a control.
void ClickControl(const QString& window, QRect dlu, bool belowMenuBar = true);

// What the focused window copies on Ctrl+C (a box its text, a text view its selection), read as
// another program reads the clipboard; "" when nothing came.
QString CopyFromFocus();

// The clipboard, as another program on the display reads it (xclip), and emptied.
QString ClipboardText();
void ClearClipboard();

// Types the text into the focused window and presses Return.
void TypeLine(const QString& text);

// Every file below the folder, at any depth.
QStringList FilesBelow(const QString& folder);

// Why the desktop tests cannot run here; empty when they can. The tests skip for that reason, or
// fail where a desktop is required (DOVREL_QSKIP_OR_FAIL).
QString MissingDesktop();

// One run of the program in a scratch folder of its own: settings naming the build tree's
// application folder, the activity log in "log", the workspace under "tmp", sources in "src".
class DesktopProgram {
public:
    DesktopProgram();
    ~DesktopProgram();

    QString Path(const QString& relative) const { return m_root.filePath(relative); }
    // Starts the program with these arguments and waits for its main window; returns that window.
    QString Start(const QStringList& arguments = {});
    // Starts a copy of the program in this scratch folder, with this run's settings and these
    // arguments, and waits for nothing.
    void Launch(QProcess& process, const QStringList& arguments = {}) const;
    // Gives the main window the focus and opens its File menu; false when the menu did not come.
    // Keys sent after it reach the open menu.
    bool OpenFileMenu();
    // After Repair: waits until the Preview is the program's one window, with the first file's copy
    // in the workspace, and returns it ("" when it did not come). The Analysis window before it
    // is smaller: the Preview opens with the main window's place and size.
    QString WaitForPreview();
    // Adds files through File > Select Source File and the Open dialog, which first goes to this
    // folder of the scratch folder ("" stays where the dialog opens); false when the menu or the
    // dialog did not come, or the dialog did not close.
    bool Browse(const QStringList& names, const QString& folder = QStringLiteral("src/"));
    QString ActivityLog() const;
    QStringList WorkspaceCopies() const { return FilesBelow(Path("tmp")); }
    QProcess& Process() { return m_program; }

private:
    QTemporaryDir m_root;
    QString m_appFolder;
    QString m_mainWindow;
    QProcess m_program;
};

// The desktop's opener (xdg-open), as the program finds it on its PATH while this lives: it
// appends each argument it is given, a line each, to the scratch folder's "opened".
class OpenerStub {
public:
    explicit OpenerStub(const DesktopProgram& program);
    ~OpenerStub();
    OpenerStub(const OpenerStub&) = delete;
    OpenerStub& operator=(const OpenerStub&) = delete;

private:
    QByteArray m_savedPath;
};
