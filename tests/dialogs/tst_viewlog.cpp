// The completion dialog: its activity-log lines, OK with the workspace cleanup, Close, Escape, and
// the form it takes when files of the run were not written.

#include "dialogs/CViewLog.h"
#include "tst_preview_support.h"

#include <QTimer>
#include <QTreeWidget>

namespace {

const QByteArray kCompletedLine =
    "******************* Repairing Completed successfully***********************************\n";

// Runs the dialog modally and, once it runs, does what the test asks of it.
void RunAndThen(CViewLog& dialog, std::function<void()> action)
{
    QTimer::singleShot(0, &dialog, action);
    dialog.exec();
}

} // namespace

class tst_viewlog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void okLogsAndCleansTheWorkspace();
    void okWithAnEmptyWorkspaceList();
    void closeCleansAndEnds();
    void escapeAsks();
    void filesNotWrittenAreNamedWithTheirReasons();
    void openFolderOpensTheDestination();

private:
    // Three workspace copies, each in a folder of its own, listed oldest first.
    QStringList MakeWorkspace();
    QByteArray LogGrowth() const;

    std::unique_ptr<PreviewTestKit> m_kit;
    qsizetype m_nLogSize = 0;
};

void tst_viewlog::initTestCase()
{
    m_kit = std::make_unique<PreviewTestKit>();
}

void tst_viewlog::init()
{
    m_kit->ResetState();
    m_nLogSize = ReadFile(m_kit->Env().LogFile()).size();
}

QStringList tst_viewlog::MakeWorkspace()
{
    static int nextFolder = 0;
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        const QString folder = m_kit->Env().TempFolder() + QStringLiteral("/10-0-%1-1-6-2024").arg(nextFolder++);
        QDir().mkpath(folder);
        copies += folder + "/copy.pdf";
        MainTestEnvironment::WriteBytes(copies.last(), "%PDF-1.4\n");
    }
    g_arrWorkFiles = copies;
    return copies;
}

QByteArray tst_viewlog::LogGrowth() const
{
    return ReadFile(m_kit->Env().LogFile()).mid(m_nLogSize);
}

void tst_viewlog::okLogsAndCleansTheWorkspace()
{
    const QStringList copies = MakeWorkspace();
    CViewLog dialog;
    QByteArray logWhileShown;
    RunAndThen(dialog, [&] {
        logWhileShown = LogGrowth();
        dialog.findChild<BitmapButton*>("1026")->click();
    });

    QCOMPARE(logWhileShown, kCompletedLine);
    QCOMPARE(LogGrowth(), logWhileShown);
    QCOMPARE(dialog.windowTitle(), QString(" Dovrel for Adobe PDF"));
    QCOMPARE(dialog.findChild<QLabel*>()->text(), QString("Process completed successfully."));
    QCOMPARE(m_kit->Kills(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Every copy went with its folder; no Sweepel.
    for (const QString& copy : copies) {
        QVERIFY(!Exists(copy));
        QVERIFY(!Exists(FolderOf(copy)));
    }
    QVERIFY(m_kit->ShellCalls().isEmpty());
}

void tst_viewlog::okWithAnEmptyWorkspaceList()
{
    // A deletion that failed earlier does not start Sweepel from here.
    g_nLastDeleteResult = -1;
    g_strWorkFile = m_kit->Env().TempFolder() + "/gone/copy.pdf";
    CViewLog dialog;
    RunAndThen(dialog, [&] { dialog.OnOK(); });
    QCOMPARE(m_kit->Kills(), 1);
    QVERIFY(m_kit->ShellCalls().isEmpty());
}

void tst_viewlog::closeCleansAndEnds()
{
    const QStringList copies = MakeWorkspace();
    CViewLog dialog;
    RunAndThen(dialog, [&] {
        dialog.close();
        QCOMPARE(m_kit->Kills(), 1);
        QVERIFY(!Exists(copies[2]));
        dialog.reject();
    });
    QCOMPARE(LogGrowth(), kCompletedLine);
}

void tst_viewlog::escapeAsks()
{
    const QStringList copies = MakeWorkspace();
    CViewLog dialog;
    RunAndThen(dialog, [&] {
        m_kit->Boxes().QueueAnswer(MsgResult::No);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_kit->Kills(), 0);

        m_kit->Boxes().QueueAnswer(MsgResult::Yes);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(m_kit->Kills(), 1);
        dialog.reject();
    });
    // No cleanup on this way out.
    for (const QString& copy : copies)
        QVERIFY(Exists(copy));
    const QList<ScriptedMessageBoxes::Box> boxes = m_kit->Boxes().Boxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QString(" Saving Process is in running, Do you want to exit ? "));
    QCOMPARE(boxes[0].caption, QString("Dovrel for Adobe PDF"));
    QCOMPARE(boxes[0].icon, MsgIcon::Question);
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(boxes[0].owner, static_cast<QWidget*>(&dialog));
}

// Each file not saved on a row of its own, named, with its reason, in the dialog and in the log;
// a line break in a name is written escaped, so the log keeps one line per file.
void tst_viewlog::filesNotWrittenAreNamedWithTheirReasons()
{
    CViewLog dialog({{"/in/one.pdf", "Source file is not opened !!"}, {"/in/two\nlines.pdf", "it was not written"}},
                    "/out");
    RunAndThen(dialog, [&] { dialog.OnOK(); });
    QCOMPARE(dialog.findChild<QLabel*>()->text(), QString("Process completed, but 2 of the files could not be saved:"));
    // The text starts where the one-line text does, right of the skin's tick, and all its lines
    // fit in its place; the list lies below it, within the dialog.
    QLabel* text = dialog.findChild<QLabel*>();
    QCOMPARE(text->x(), CViewLog().findChild<QLabel*>()->x());
    QVERIFY(text->heightForWidth(text->width()) <= text->height());
    const auto* list = dialog.findChild<QTreeWidget*>("1028");
    QVERIFY(list);
    QVERIFY(list->y() >= text->geometry().bottom());
    QVERIFY(dialog.rect().contains(list->geometry()));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("one.pdf"));
    QCOMPARE(list->topLevelItem(0)->toolTip(0), QString("/in/one.pdf"));
    QCOMPARE(list->topLevelItem(0)->text(1), QString("Source file is not opened !!"));
    QCOMPARE(list->topLevelItem(1)->text(1), QString("it was not written"));
    QCOMPARE(
        LogGrowth(),
        QByteArray("Not saved:   /in/one.pdf: Source file is not opened !!\n"
                   "Not saved:   /in/two\\nlines.pdf: it was not written\n"
                   "******************* Repairing Completed with unsaved files***********************************\n"));
}

// Open Folder hands the destination to the desktop and leaves the dialog open.
void tst_viewlog::openFolderOpensTheDestination()
{
    CViewLog dialog({}, "/out/saved here");
    RunAndThen(dialog, [&] {
        dialog.findChild<BitmapButton*>("1027")->click();
        QVERIFY(dialog.isVisible());
        dialog.OnOK();
    });
    QCOMPARE(m_kit->ShellCalls(), QStringList{"/out/saved here "});
    QVERIFY(!CViewLog().findChild<BitmapButton*>("1027")->isEnabled());
}

QTEST_MAIN(tst_viewlog)
#include "tst_viewlog.moc"
