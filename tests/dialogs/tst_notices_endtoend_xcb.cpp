// The program's notices on the real Dovrel_Pdf, read as a person reads them (copied from the box
// with Ctrl+C, from a box of the program's caption): a file that cannot be read or written is named with the system's
// reason, every box wears the program's one caption, and a destination typed into the folder picker that is not there
// yet is offered to be made.

#include "helpers/DesktopDriver.h"
#include "tests/TmpfsMount.h"
#include "tst_main_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QRect kRepairButton(425, 269, 57, 14);      // main window
const QRect kSaveCurrentButton(335, 268, 73, 14); // Preview
const QString kBoxCaption = QStringLiteral("^Dovrel for Adobe PDF$");
const QString kFolderPicker = QStringLiteral("^Select the Destination Path$");

// The boxes are read through the clipboard, with xclip.
QString MissingDesktopOrClipboard()
{
    if (QStandardPaths::findExecutable("xclip").isEmpty())
        return QStringLiteral("needs xclip");
    return MissingDesktop();
}

// Waits for the next box, copies what it says and answers it with Enter.
QString ReadAndAnswerBox()
{
    if (WaitForFocus(kBoxCaption).isEmpty())
        return {};
    const QString copied = CopyFromFocus();
    XDo({"key", "Return"});
    return copied;
}

} // namespace

class tst_notices_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void sourceThatCannotBeOpenedIsNamedWithItsReason();
    void saveCurrentNamesTheDestinationAndWhy();
};

void tst_notices_endtoend_xcb::sourceThatCannotBeOpenedIsNamedWithItsReason()
{
    if (const QString missing = MissingDesktopOrClipboard(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString source = program.Path("src/locked.pdf");
    MainTestEnvironment::WriteBytes(source, DamagedPdf(2));
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"locked.pdf"}));
    // Held by "another program".
    const int held = ::open(QFile::encodeName(source).constData(), O_RDONLY);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

    ClickControl(mainWindow, kRepairButton);
    const QString copied = ReadAndAnswerBox();
    ::close(held);

    QVERIFY2((copied == (" Source file is not opened !! \nResource temporarily unavailable\n\n" + source)),
             qPrintable(copied));
    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }));
}

// From the Preview: Save Current into a read-only folder, then into the source's own folder, each
// named with why; then into a typed folder that does not exist, made when asked, which gets the file.
void tst_notices_endtoend_xcb::saveCurrentNamesTheDestinationAndWhy()
{
    if (const QString missing = MissingDesktopOrClipboard(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString source = program.Path("src/a.pdf");
    MainTestEnvironment::WriteBytes(source, DamagedPdf(3));
    const QString readOnly = program.Path("read-only");
    QDir().mkpath(readOnly);
    TmpfsMount mount(readOnly.toStdString(), MS_RDONLY, "size=1m");
    if (!mount.Mounted())
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const QString readOnlyReason = mount.Mounted() ? "Read-only file system" : "Permission denied";
    const QString mainWindow = program.Start();
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
    QVERIFY(program.Browse({"a.pdf"}));
    ClickControl(mainWindow, kRepairButton);
    const QString preview = program.WaitForPreview();
    QVERIFY(!preview.isEmpty());

    auto saveCurrentInto = [&](const QString& folder) {
        QVERIFY(WaitForFocusOn(preview));
        ClickControl(preview, kSaveCurrentButton);
        QVERIFY(!WaitForFocus(kFolderPicker).isEmpty());
        TypeLine(folder);
    };

    saveCurrentInto(readOnly);
    QString copied = ReadAndAnswerBox();
    QVERIFY2((copied
              == (" Destination file is not opened !! \n" + readOnly + "/a.pdf: " + readOnlyReason + "\n\n" + source)),
             qPrintable(copied));

    saveCurrentInto(program.Path("src"));
    copied = ReadAndAnswerBox();
    QVERIFY2(
        (copied
         == (" Destination file is not opened !! \n" + source + ": it would be the source file itself\n\n" + source)),
        qPrintable(copied));

    const QString made = program.Path("out/new/folder");
    saveCurrentInto(made);
    copied = ReadAndAnswerBox();
    QVERIFY2((copied == ("The folder " + made + " does not exist.\nDo you want to create it?")), qPrintable(copied));
    QVERIFY2(WaitUntil([&] { return QFile::exists(made + "/a.pdf"); }), "the made folder did not get the file");
    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{preview}; }));
    QCOMPARE(MainTestEnvironment::ReadBytes(source), DamagedPdf(3));
    QVERIFY(QDir(readOnly).isEmpty());
    program.Process().kill();
}

QTEST_MAIN(tst_notices_endtoend_xcb)
#include "tst_notices_endtoend_xcb.moc"
