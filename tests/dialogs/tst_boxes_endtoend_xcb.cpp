// The boxes a Save All raises, on the real Dovrel_Pdf under a window manager, run after run: the
// overwrite question and the engine's notice for a file without a page. Each
// shows whole, at least as large as its text and buttons laid out, never a strip of its caption.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDir>
#include <QLayout>
#include <QMessageBox>
#include <QSet>
#include <QTest>

namespace {

const QRect kRepairButton(425, 269, 57, 14);  // main window
const QRect kSaveAllButton(409, 268, 73, 14); // Preview

// Of the program's questions and notices, the engine's among them.
const QString kBoxCaption = QStringLiteral("^Dovrel for Adobe PDF$");

// Enough runs for a window manager's timing to vary between them.
constexpr int kRuns = 4;

// The least size of a box with this text and these buttons once its layout has placed them.
QSize LaidOutSize(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QStringLiteral("Dovrel for Adobe PDF"), text, buttons);
    box.ensurePolished();
    box.layout()->activate();
    return box.layout()->totalMinimumSize();
}

} // namespace

class tst_boxes_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void everyBoxOfASaveAllShowsWhole();
};

// The Preview shows a.pdf; then a.pdf loses its pages, and its output exists: Save All asks to
// overwrite, then the engine says no page could be recovered, and the run ends in its summary.
void tst_boxes_endtoend_xcb::everyBoxOfASaveAllShowsWhole()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    const QSize question = LaidOutSize(QStringLiteral("File already exist. Do you want to overwrite?"),
                                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    const QSize engineNotice = LaidOutSize(QStringLiteral("No page could be recovered from this file !!\n\n/a.pdf"),
                                           QMessageBox::Warning, QMessageBox::Ok);

    for (int run = 0; run < kRuns; ++run) {
        DesktopProgram program;
        MainTestEnvironment::WriteBytes(program.Path("src/a.pdf"), DamagedPdf(2));
        QDir().mkpath(program.Path("out"));
        MainTestEnvironment::WriteBytes(program.Path("out/a.pdf"), "earlier output");
        const QString mainWindow = program.Start();
        QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");
        QVERIFY(program.Browse({"a.pdf"}));
        ClickControl(mainWindow, kRepairButton);
        const QString preview = program.WaitForPreview();
        QVERIFY(!preview.isEmpty());
        MainTestEnvironment::WriteBytes(program.Path("src/a.pdf"), "plain text, no PDF object\n");

        QVERIFY(WaitForFocusOn(preview));
        ClickControl(preview, kSaveAllButton);
        QVERIFY(!WaitForFocus("^Select the Destination Path$").isEmpty());
        TypeLine(program.Path("out"));

        // Each box as it takes the focus: measured, then answered with Enter (Yes, OK), until the
        // run has ended in the completion dialog.
        QSet<QString> measured;
        QStringList captions;
        const bool completed = WaitUntil([&] {
            if (program.ActivityLog().contains("Completed"))
                return true;
            const QString focus = XDo({"getwindowfocus"});
            if (measured.contains(focus) || !VisibleWindows(kBoxCaption).contains(focus))
                return false;
            // The question comes first, the engine's notice after it.
            const bool engineBox = !measured.isEmpty();
            const QSize size = WindowRect(focus).size();
            const QSize least = engineBox ? engineNotice : question;
            if (size.width() < least.width() || size.height() < least.height())
                qWarning("run %d, box %lld: %dx%d, laid out at least %dx%d", run, measured.size() + 1, size.width(),
                         size.height(), least.width(), least.height());
            else
                captions += engineBox ? "engine" : "question";
            measured.insert(focus);
            XDo({"key", "Return"});
            return false;
        });
        QVERIFY2(completed, "the run did not end in its completion dialog");
        // The question, then the engine's notice, each whole.
        QCOMPARE(captions, (QStringList{"question", "engine"}));
        QVERIFY(!WaitForFocus(kProgramCaption).isEmpty());
        XDo({"key", "Return"});
        QVERIFY(program.Process().waitForFinished(kPatienceMs));
    }
}

QTEST_MAIN(tst_boxes_endtoend_xcb)
#include "tst_boxes_endtoend_xcb.moc"
