// The ways a Save All ends, driven as a person would on the real Dovrel_Pdf: with its File
// Saving window minimised, with a last file that cannot be saved, and stopped during a job or
// during its final wait, when its files are saved. Whatever happens, nothing of the program
// stays behind: no temporary output in the destination, no copy in the workspace.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

const QRect kRepairButton(425, 269, 57, 14);  // main window
const QRect kSaveAllButton(409, 268, 73, 14); // Preview
const QRect kStopButton(119, 165, 50, 14);    // File Saving
const QRect kPauseButton(189, 165, 50, 14);   // File Saving
const QRect kOverallBar(64, 131, 221, 10);    // File Saving
const QRect kStateLabel(25, 146, 280, 9);     // File Saving
const QString kQuestionCaption = QStringLiteral("^Dovrel for Adobe PDF$");

// A program window other than these.
QString WindowOtherThan(const QStringList& known)
{
    for (const QString& window : VisibleWindows(kProgramCaption)) {
        if (!known.contains(window))
            return window;
    }
    return {};
}

// Whether the folder holds the temporary output of the file of this name: ".<name>.<six>.part".
bool HoldsTemporaryOutputOf(const QString& folder, const QString& name)
{
    for (const QString& file : FilesBelow(folder)) {
        const QString fileName = QFileInfo(file).fileName();
        if (fileName.startsWith('.' + name + '.') && fileName.endsWith(".part"))
            return true;
    }
    return false;
}

} // namespace

class tst_saveall_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void minimisedRunWithALastFileNotSavedEndsInTheCompletion();
    void stopDuringAJobLeavesNothingBehind();
    void stopDuringTheFinalWaitEndsTheRunAsCompleted();
    void fiveFilesWithTwoFailuresEndInOneSummary();
    void escapeOnTheSummaryEndsWithoutAQuestion();

private:
    // Starts the program, lists the sources, repairs the first into the Preview, and starts a
    // Save All into "out"; returns the File Saving window (empty when a step failed).
    QString StartSaveAll(DesktopProgram& program, const QStringList& names);

    // Stop, Yes: the program ends, and of its files only the saved small.pdf stays.
    void StopAndCheckOnlySmallStays(DesktopProgram& program, const QString& saving);

    QString m_mainWindow;
    QString m_preview;
};

QString tst_saveall_endtoend_xcb::StartSaveAll(DesktopProgram& program, const QStringList& names)
{
    m_mainWindow = program.Start();
    if (m_mainWindow.isEmpty() || !program.Browse(names))
        return {};
    ClickControl(m_mainWindow, kRepairButton);
    m_preview = program.WaitForPreview();
    if (m_preview.isEmpty() || !WaitForFocusOn(m_preview))
        return {};
    ClickControl(m_preview, kSaveAllButton);
    if (WaitForFocus("^Select the Destination Path$").isEmpty())
        return {};
    TypeLine(program.Path("out"));
    QString saving;
    WaitUntil([&] { return !(saving = WindowOtherThan({m_mainWindow, m_preview})).isEmpty(); });
    return saving;
}

void tst_saveall_endtoend_xcb::StopAndCheckOnlySmallStays(DesktopProgram& program, const QString& saving)
{
    ClickControl(saving, kStopButton, false);
    QVERIFY(!WaitForFocus("^Dovrel for Adobe PDF$").isEmpty());
    XDo({"key", "alt+y"});

    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(program.Process().exitCode(), 0);
    QCOMPARE(FilesBelow(program.Path("out")), QStringList{program.Path("out/small.pdf")});
    QVERIFY2(program.WorkspaceCopies().isEmpty(), qPrintable(program.WorkspaceCopies().join(' ')));
}

// Minimised (unmapped, as a window manager iconifies it), the File Saving window cannot paint;
// its run still ends. Its last file has no page: the run ends in the completion dialog all the
// same, which counts the two files not saved.
void tst_saveall_endtoend_xcb::minimisedRunWithALastFileNotSavedEndsInTheCompletion()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/good.pdf"), DamagedPdf(3));
    MainTestEnvironment::WriteBytes(program.Path("src/empty.pdf"), QByteArray());
    MainTestEnvironment::WriteBytes(program.Path("src/notes.pdf"), QByteArray("plain text, no PDF object\n"));
    QDir().mkpath(program.Path("out"));
    const QString saving = StartSaveAll(program, {"good.pdf", "empty.pdf", "notes.pdf"});
    QVERIFY2(!saving.isEmpty(), "the File Saving window did not come");
    XDo({"windowunmap", "--sync", saving});

    // The engine's box for each file without a page, then the completion dialog.
    QVERIFY2(WaitUntil(
                 [&] {
                     if (!VisibleWindows("^Dovrel for Adobe PDF$").isEmpty()
                         && !WaitForFocus("^Dovrel for Adobe PDF$").isEmpty())
                         XDo({"key", "Return"});
                     return program.ActivityLog().contains("Completed");
                 },
                 kPatienceMs),
             "the run did not end in its completion dialog");
    QVERIFY(WaitUntil([&] { return !WaitForFocus(kProgramCaption).isEmpty(); }));
    XDo({"key", "Return"});
    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(program.Process().exitCode(), 0);

    QVERIFY2(program.ActivityLog().endsWith(
                 "Not saved:   " + program.Path("src/empty.pdf")
                 + ": No page could be recovered from this file !!\n"
                   "Not saved:   "
                 + program.Path("src/notes.pdf")
                 + ": No page could be recovered from this file !!\n"
                   "******************* Repairing Completed with unsaved files***********************************\n"),
             qPrintable(program.ActivityLog()));
    QCOMPARE(FilesBelow(program.Path("out")), QStringList{program.Path("out/good.pdf")});
    QVERIFY2(program.WorkspaceCopies().isEmpty(), qPrintable(program.WorkspaceCopies().join(' ')));
}

// Pause during the second file's job, Stop, Yes: the program ends, the job's temporary output
// is gone from the destination and the Preview's copy from the workspace.
void tst_saveall_endtoend_xcb::stopDuringAJobLeavesNothingBehind()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/small.pdf"), DamagedPdf(2));
    // Seconds of work, time enough to pause it.
    MainTestEnvironment::WriteBytes(program.Path("src/huge.pdf"), DamagedPdf(400000));
    QDir().mkpath(program.Path("out"));
    const QString saving = StartSaveAll(program, {"small.pdf", "huge.pdf"});
    QVERIFY2(!saving.isEmpty(), "the File Saving window did not come");

    // small.pdf is written by then: its own temporary output came and went before huge.pdf's.
    QVERIFY(WaitUntil([&] { return HoldsTemporaryOutputOf(program.Path("out"), "huge.pdf"); }, kPatienceMs));
    ClickControl(saving, kPauseButton, false);
    StopAndCheckOnlySmallStays(program, saving);
}

// The wait after the last file, once it is saved, says so; Pause holds the run's end and says
// so too. Stop then, paused or not, ends the wait as its end would: no abort question, the
// completion dialog, a completed run in the log; the saved file stays, the workspace copy goes.
void tst_saveall_endtoend_xcb::stopDuringTheFinalWaitEndsTheRunAsCompleted()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/small.pdf"), DamagedPdf(2));
    QDir().mkpath(program.Path("out"));
    const QString saving = StartSaveAll(program, {"small.pdf"});
    QVERIFY2(!saving.isEmpty(), "the File Saving window did not come");

    // The final wait: the overall bar is full (it stays below until the run has saved its files).
    QVERIFY(WaitUntil([&] { return FilledPercent(ControlRect(saving, kOverallBar, false)) > 95; }));
    const QRect state = ControlRect(saving, kStateLabel, false);
    QVERIFY(TextPixels(state) > 0);
    const QImage saved = ScreenArea(state);
    ClickControl(saving, kPauseButton, false);
    QVERIFY(WaitUntil([&] { return ScreenArea(state) != saved; }));

    ClickControl(saving, kStopButton, false);
    QVERIFY(WaitUntil(
        [&] { return program.ActivityLog().contains("Completed") || !VisibleWindows(kQuestionCaption).isEmpty(); }));
    QVERIFY2(VisibleWindows(kQuestionCaption).isEmpty(), "Stop after the file was saved asked a question");
    QVERIFY(program.ActivityLog().endsWith(
        "\n******************* Repairing Completed successfully***********************************\n"));
    QVERIFY(!program.ActivityLog().contains("aborted"));
    QVERIFY(WaitUntil([] { return VisibleWindows(kProgramCaption).size() == 1; }));
    QCOMPARE(WaitForFocus(kProgramCaption), VisibleWindows(kProgramCaption).first());
    XDo({"key", "Return"});

    QVERIFY(program.Process().waitForFinished(kPatienceMs));
    QCOMPARE(program.Process().exitCode(), 0);
    QCOMPARE(FilesBelow(program.Path("out")), QStringList{program.Path("out/small.pdf")});
    QVERIFY2(program.WorkspaceCopies().isEmpty(), qPrintable(program.WorkspaceCopies().join(' ')));
}

// Of five files two cannot be rebuilt: the run asks nothing on the way, and ends in one
// completion dialog, whose Open Folder hands the destination to the desktop; the log names both
// files with their reasons.
void tst_saveall_endtoend_xcb::fiveFilesWithTwoFailuresEndInOneSummary()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const OpenerStub opener(program);
    const QStringList names{"a.pdf", "notes.pdf", "b.pdf", "empty.pdf", "c.pdf"};
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        MainTestEnvironment::WriteBytes(program.Path(QStringLiteral("src/") + name), DamagedPdf(2));
    MainTestEnvironment::WriteBytes(program.Path("src/notes.pdf"), QByteArray("plain text, no PDF object\n"));
    MainTestEnvironment::WriteBytes(program.Path("src/empty.pdf"), QByteArray());
    QDir().mkpath(program.Path("out"));
    const QString saving = StartSaveAll(program, names);
    QVERIFY2(!saving.isEmpty(), "the File Saving window did not come");

    bool boxSeen = false;
    QVERIFY2(WaitUntil(
                 [&] {
                     boxSeen = boxSeen || !VisibleWindows("^Dovrel for Adobe PDF$").isEmpty();
                     return program.ActivityLog().contains("Completed");
                 },
                 kPatienceMs),
             "the run did not end in its completion dialog");
    QVERIFY(!boxSeen);
    const QString completion = WaitForFocus(kProgramCaption);
    QVERIFY(!completion.isEmpty());
    ClickControl(completion, QRect(98, 139, 56, 14), false); // Open Folder, below the list
    QVERIFY(WaitUntil([&] { return MainTestEnvironment::ReadBytes(program.Path("opened")).contains("out"); }));
    QCOMPARE(MainTestEnvironment::ReadBytes(program.Path("opened")),
             QUrl::fromLocalFile(program.Path("out")).toEncoded() + "\n");
    XDo({"windowfocus", "--sync", completion});
    // The click left the focus on Open Folder, which Enter would press again: on to OK first.
    XDo({"key", "--delay", "100", "Tab", "Return"});
    QVERIFY(program.Process().waitForFinished(kPatienceMs));

    QVERIFY(program.ActivityLog().endsWith(
        "Not saved:   " + program.Path("src/notes.pdf")
        + ": No page could be recovered from this file !!\n"
          "Not saved:   "
        + program.Path("src/empty.pdf")
        + ": No page could be recovered from this file !!\n"
          "******************* Repairing Completed with unsaved files***********************************\n"));
    QCOMPARE(QDir(program.Path("out")).entryList(QDir::Files), (QStringList{"a.pdf", "b.pdf", "c.pdf"}));
}

// The run is over when its summary shows: Escape closes it as OK does, with no question about a
// save still running; the summary of a run with a file not saved can be made larger.
void tst_saveall_endtoend_xcb::escapeOnTheSummaryEndsWithoutAQuestion()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    MainTestEnvironment::WriteBytes(program.Path("src/good.pdf"), DamagedPdf(2));
    MainTestEnvironment::WriteBytes(program.Path("src/notes.pdf"), QByteArray("plain text, no PDF object\n"));
    QDir().mkpath(program.Path("out"));
    QVERIFY2(!StartSaveAll(program, {"good.pdf", "notes.pdf"}).isEmpty(), "the File Saving window did not come");
    QVERIFY2(WaitUntil([&] { return program.ActivityLog().contains("Completed"); }, kPatienceMs),
             "the run did not end in its summary");
    const QString summary = WaitForFocus(kProgramCaption);
    QVERIFY(!summary.isEmpty());
    const QSize before = WindowRect(summary).size();
    XDo({"windowsize", "--sync", summary, QString::number(before.width() + 200),
         QString::number(before.height() + 100)});
    QVERIFY2(WaitUntil([&] { return WindowRect(summary).width() > before.width(); }),
             "the summary could not be resized");

    QVERIFY(WaitForFocusOn(summary));
    XDo({"key", "Escape"});
    QVERIFY2(program.Process().waitForFinished(kPatienceMs), "Escape did not end the program");
    QCOMPARE(program.Process().exitCode(), 0);
    QVERIFY2(program.WorkspaceCopies().isEmpty(), qPrintable(program.WorkspaceCopies().join(' ')));
    QCOMPARE(FilesBelow(program.Path("out")), QStringList{program.Path("out/good.pdf")});
}

QTEST_MAIN(tst_saveall_endtoend_xcb)
#include "tst_saveall_endtoend_xcb.moc"
