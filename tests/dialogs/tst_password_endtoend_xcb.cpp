// An encrypted file that needs a user password, driven as a person would on the real Dovrel_Pdf.
// Repair asks for its password, and again when the one typed does not open it; with the right one
// the Preview shows every page (the copy is encrypted as its source, and opened with it), and Save
// All saves it without asking again. Cancelled, the file goes on without it, as before. The
// password is never written anywhere.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDirIterator>
#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14);  // main window
const QRect kSaveAllButton(409, 268, 73, 14); // Preview
// The password box shares its caption with the program's other boxes.
const QString kQuestionCaption = QStringLiteral("^Dovrel for Adobe PDF$");
const QString kPassword = QStringLiteral("s3cret pass");

// The number of pages qpdf counts in `file` opened with `password`, or -1 when it cannot open it.
int PagesWithPassword(const QString& file, const QString& password)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {"--password=" + password, "--show-npages", file});
    if (!qpdf.waitForFinished(kPatienceMs) || qpdf.exitCode() != 0)
        return -1;
    return QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed().toInt();
}

// Every file of the scratch folder but the sources holds no trace of the password.
QStringList FilesHolding(const QString& folder, const QString& text)
{
    QStringList holding;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (MainTestEnvironment::ReadBytes(file).contains(text.toUtf8()))
            holding += file;
    }
    return holding;
}

} // namespace

class tst_password_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void passwordTypedOpensThePagesForPreviewAndSave();
    void cancelledQuestionLeavesTheFileAsBefore();

private:
    // Writes src/locked.pdf (the sample's three pages in object streams, encrypted with kPassword
    // as its user password), starts the program with it listed and presses Repair: the main
    // window, or "" when any of that failed.
    static QString RepairLockedSource(DesktopProgram& program);
};

QString tst_password_endtoend_xcb::RepairLockedSource(DesktopProgram& program)
{
    QDir().mkpath(program.Path("src"));
    const QString sample = qEnvironmentVariable("DOVREL_SOURCE_DIR") + "/resources/samples/damaged-sample.pdf";
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {"--warning-exit-0", "--object-streams=generate", "--encrypt", kPassword,
                                        "owner", "256", "--", sample, program.Path("src/locked.pdf")});
    if (!qpdf.waitForFinished(kPatienceMs) || qpdf.exitCode() != 0) {
        qWarning("qpdf could not write the encrypted source: %s", qpdf.readAllStandardError().constData());
        return {};
    }
    const QString mainWindow = program.Start({program.Path("src/locked.pdf")});
    if (!mainWindow.isEmpty())
        ClickControl(mainWindow, kRepairButton);
    return mainWindow;
}

void tst_password_endtoend_xcb::passwordTypedOpensThePagesForPreviewAndSave()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString mainWindow = RepairLockedSource(program);
    QVERIFY2(!mainWindow.isEmpty(), "the program did not start with the encrypted source");
    const QString first = WaitForFocus(kQuestionCaption);
    QVERIFY2(!first.isEmpty(), "no password was asked for");
    TypeLine(QStringLiteral("wrong"));
    // Refused: asked again, in a box of its own.
    QString second;
    QVERIFY2(WaitUntil([&] { return !(second = WaitForFocus(kQuestionCaption)).isEmpty() && second != first; }),
             "the password was not asked for again");
    TypeLine(kPassword);

    const QString preview = program.WaitForPreview();
    QVERIFY2(!preview.isEmpty(), "no Preview came");
    const QStringList copies = program.WorkspaceCopies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(PagesWithPassword(copies.first(), kPassword), 3);

    QVERIFY(WaitForFocusOn(preview));
    ClickControl(preview, kSaveAllButton);
    QVERIFY(!WaitForFocus("^Select the Destination Path$").isEmpty());
    QDir().mkpath(program.Path("out"));
    TypeLine(program.Path("out"));
    bool asked = false;
    QVERIFY2(WaitUntil([&] {
                 asked = asked || !VisibleWindows(kQuestionCaption).isEmpty();
                 return program.ActivityLog().contains("Completed");
             }),
             "the run did not end in its completion dialog");
    QVERIFY2(!asked, "the password was asked for again while saving");
    QCOMPARE(PagesWithPassword(program.Path("out/locked.pdf"), kPassword), 3);
    const QString completion = WaitForFocus(kProgramCaption);
    QVERIFY(!completion.isEmpty());
    XDo({"key", "Return"});
    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(FilesHolding(program.Path("."), kPassword), QStringList());
}

void tst_password_endtoend_xcb::cancelledQuestionLeavesTheFileAsBefore()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QString mainWindow = RepairLockedSource(program);
    QVERIFY2(!mainWindow.isEmpty(), "the program did not start with the encrypted source");
    const QString question = WaitForFocus(kQuestionCaption);
    QVERIFY2(!question.isEmpty(), "no password was asked for");
    XDo({"key", "Escape"});
    // Its pages lie in its object streams, which stay closed: the engine's box says so.
    QString box;
    QVERIFY2(WaitUntil([&] { return !(box = WaitForFocus(kQuestionCaption)).isEmpty() && box != question; }),
             "no box said why the file was not repaired");
    XDo({"key", "Return"});
    QVERIFY(WaitUntil([&] { return VisibleWindows(kProgramCaption) == QStringList{mainWindow}; }));
    QVERIFY(VisibleWindows(kQuestionCaption).isEmpty());
    QCOMPARE(program.Process().state(), QProcess::Running);
}

QTEST_MAIN(tst_password_endtoend_xcb)
#include "tst_password_endtoend_xcb.moc"
