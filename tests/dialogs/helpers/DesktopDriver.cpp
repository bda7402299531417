#include "DesktopDriver.h"

#include "dialogs/MainMenu.h"
#include "skin/DialogUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace {

// The height of the menu bar above the client area, as the program lays its windows out.
int MenuHeight()
{
    QWidget probe;
    return CreateMenu135(&probe)->sizeHint().height();
}

// The visible windows of the program, its open menus included: those have no caption, only the
// program's window class.
qsizetype ProgramWindowCount()
{
    const QString found = XDo({"search", "--onlyvisible", "--classname", "^Dovrel_Pdf$"});
    return found.isEmpty() ? 0 : found.split('\n').size();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

const QString kOpenDialogCaption = QStringLiteral("^ Open Pdf files$");

} // namespace

QString XDo(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(30000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

QStringList VisibleWindows(const QString& captionPattern)
{
    const QString found = XDo({"search", "--onlyvisible", "--name", captionPattern});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

QString WaitForFocus(const QString& captionPattern)
{
    QString window;
    WaitUntil([&] {
        const QString focus = XDo({"getwindowfocus"});
        window = VisibleWindows(captionPattern).contains(focus) ? focus : QString();
        return !window.isEmpty();
    });
    return window;
}

bool WaitForFocusOn(const QString& window)
{
    return WaitUntil([&] { return XDo({"getwindowfocus"}) == window; });
}

// Asked of xwininfo: under a window manager that puts a frame around the window, xdotool counts
// the frame's offset twice.
QRect WindowRect(const QString& window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-id", window});
    xwininfo.waitForFinished(30000);
    QRect rect;
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n')) {
        const QString name = line.section(':', 0, 0).trimmed();
        const int value = line.section(':', 1).trimmed().toInt();
        if (name == "Absolute upper-left X")
            rect.moveLeft(value);
        else if (name == "Absolute upper-left Y")
            rect.moveTop(value);
        else if (name == "Width")
            rect.setWidth(value);
        else if (name == "Height")
            rect.setHeight(value);
    }
    return rect;
}

QRect ControlRect(const QString& window, QRect dlu, bool belowMenuBar)
{
    const QRect place = BaseUnitsOf(DialogFont()).ToPixels(dlu);
    return place.translated(WindowRect(window).topLeft() + QPoint(0, belowMenuBar ? MenuHeight() : 0));
}

QImage ScreenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

namespace {

int Distance(QRgb a, const QColor& b)
{
    return qAbs(qRed(a) - b.red()) + qAbs(qGreen(a) - b.green()) + qAbs(qBlue(a) - b.blue());
}

} // namespace

// The columns of the bar's middle row, between its borders, nearer the palette's highlight (the
// fill) than its base (the groove).
int FilledPercent(const QRect& bar)
{
    const QImage row = ScreenArea(QRect(bar.left() + 2, bar.center().y(), bar.width() - 4, 1));
    const QPalette palette = QGuiApplication::palette();
    const QColor fill = palette.color(QPalette::Highlight);
    const QColor ground = palette.color(QPalette::Base);
    int filled = 0;
    for (int x = 0; x < row.width(); ++x) {
        if (Distance(row.pixel(x, 0), fill) < Distance(row.pixel(x, 0), ground))
            ++filled;
    }
    return filled * 100 / row.width();
}

int TextPixels(const QRect& area)
{
    const QImage picture = ScreenArea(area);
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
    }
    return dark;
}

void ClickAt(QPoint at)
{
    XDo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    XDo({"click", "1"});
}

void ClickControl(const QString& window, QRect dlu, bool belowMenuBar)
{
    ClickAt(ControlRect(window, dlu, belowMenuBar).center());
}

namespace {

QString Xclip(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), QStringList{"-selection", "clipboard"} + arguments);
    xclip.closeWriteChannel();
    xclip.waitForFinished(30000);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace

void ClearClipboard()
{
    Xclip({"-i", "-loops", "1"});
}

QString ClipboardText()
{
    return Xclip({"-o"});
}

QString CopyFromFocus()
{
    // Emptied first, so that what was copied before is not taken for what this copies.
    ClearClipboard();
    QString text;
    WaitUntil([&] {
        XDo({"key", "ctrl+c"});
        text = ClipboardText();
        return !text.isEmpty();
    });
    return text;
}

void TypeLine(const QString& text)
{
    XDo({"type", "--delay", "20", text});
    XDo({"key", "Return"});
}

// Hidden files count too: a temporary ".part" file left behind is a fault.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files += it.next();
    return files;
}

QString MissingDesktop()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X display");
    if (QStandardPaths::findExecutable("xdotool").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
        return QStringLiteral("needs xdotool and xwininfo");
    return {};
}

DesktopProgram::DesktopProgram()
    // The build tree's application folder: build/appdir, beside build/tests/dialogs.
    : m_appFolder(QDir(QCoreApplication::applicationDirPath() + "/../../appdir").canonicalPath())
{
    for (const char* folder : {"config", "src", "out", "tmp", "log", "runtime"})
        QDir(m_root.path()).mkpath(folder);
    // A runtime folder is its user's alone; Qt passes over any other for one below TMPDIR.
    QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(Path("config/DovrelPDF.conf"),
              ("[DovrelPDF]\nFilePath=" + m_appFolder + "\nLogPath=" + Path("log") + "\n").toUtf8());
}

DesktopProgram::~DesktopProgram()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QString DesktopProgram::Start(const QStringList& arguments)
{
    if (!QFileInfo::exists(m_appFolder + "/Dovrel_Pdf") || !VisibleWindows(kProgramCaption).isEmpty())
        return {}; // no program built, or another copy is on the display
    Launch(m_program, arguments);
    if (!WaitUntil([] { return VisibleWindows(kProgramCaption).size() == 1; }))
        return {};
    m_mainWindow = VisibleWindows(kProgramCaption).first();
    return m_mainWindow;
}

void DesktopProgram::Launch(QProcess& process, const QStringList& arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", Path("config"));
    environment.insert("TMPDIR", Path("tmp"));
    environment.insert("XDG_RUNTIME_DIR", Path("runtime"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    // A sanitizer's report, or anything else the program says on its way out, shows in the test's log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(m_root.path());
    process.start(m_appFolder + "/Dovrel_Pdf", arguments);
}

QString DesktopProgram::WaitForPreview()
{
    const QSize mainSize = WindowRect(m_mainWindow).size();
    QString preview;
    WaitUntil([&] {
        const QStringList shown = VisibleWindows(kProgramCaption);
        const bool found = shown.size() == 1 && shown.first() != m_mainWindow
                           && WindowRect(shown.first()).size() == mainSize && WorkspaceCopies().size() == 1;
        preview = found ? shown.first() : QString();
        return found;
    });
    return preview;
}

bool DesktopProgram::OpenFileMenu()
{
    // Alt+F reaches the menu bar only once the window has the focus, and keys sent before the menu
    // is on the screen go to the window below it: wait for both.
    XDo({"windowfocus", "--sync", m_mainWindow});
    if (WaitForFocus(kProgramCaption) != m_mainWindow)
        return false;
    const qsizetype windows = ProgramWindowCount();
    XDo({"key", "alt+f"});
    return WaitUntil([windows] { return ProgramWindowCount() > windows; });
}

bool DesktopProgram::Browse(const QStringList& names, const QString& folder)
{
    // Through the menu, then the file dialog: the folder first, then the names.
    if (!OpenFileMenu())
        return false;
    XDo({"key", "Return"});
    if (WaitForFocus(kOpenDialogCaption).isEmpty())
        return false;
    if (!folder.isEmpty())
        TypeLine(Path(folder));
    QStringList quoted;
    for (const QString& name : names)
        quoted += '"' + name + '"';
    TypeLine(quoted.join(' '));
    return WaitUntil([] { return VisibleWindows(kOpenDialogCaption).isEmpty(); });
}

QString DesktopProgram::ActivityLog() const
{
    QFile file(Path("log/Activity Log.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

OpenerStub::OpenerStub(const DesktopProgram& program) : m_savedPath(qgetenv("PATH"))
{
    const QString opener = program.Path("bin/xdg-open");
    QDir().mkpath(program.Path("bin"));
    QFile file(opener);
    if (file.open(QIODevice::WriteOnly))
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + program.Path("opened").toUtf8() + "\"\n");
    file.close();
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", program.Path("bin").toUtf8() + ':' + m_savedPath);
}

OpenerStub::~OpenerStub()
{
    qputenv("PATH", m_savedPath);
}
