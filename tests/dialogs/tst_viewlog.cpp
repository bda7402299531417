// The completion dialog: its activity-log lines, OK with the workspace cleanup, Close, Escape, and
// the form it takes when files of the run were not written.

#include "dialogs/CViewLog.h"
#include "tst_preview_support.h"

#include <QHeaderView>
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
    void escapeClosesAsOkDoes();
    void successCountsTheSavedFilesAndNamesTheFolder();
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
    QCOMPARE(dialog.findChild<QLabel*>()->text(), QString("Process completed successfully.\nNo file was saved."));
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

// The run is over: Escape is OK, asking nothing, and nothing of the workspace stays.
void tst_viewlog::escapeClosesAsOkDoes()
{
    const QStringList copies = MakeWorkspace();
    CViewLog dialog;
    RunAndThen(dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(m_kit->Kills(), 1);
        dialog.reject();
    });
    for (const QString& copy : copies)
        QVERIFY(!Exists(copy));
    QVERIFY(m_kit->Boxes().Boxes().isEmpty());
}

// The success names how many files were saved and where; the log names each of them.
void tst_viewlog::successCountsTheSavedFilesAndNamesTheFolder()
{
    CViewLog dialog({}, "/out", {"/out/a.pdf", "/out/b.pdf"});
    RunAndThen(dialog, [&] { dialog.OnOK(); });
    QLabel* text = dialog.findChild<QLabel*>();
    QCOMPARE(text->text(), QString("Process completed successfully.\n2 files were saved into /out."));
    QVERIFY(text->heightForWidth(text->width()) <= text->height());
    QCOMPARE(LogGrowth(), "Saved:       /out/a.pdf\nSaved:       /out/b.pdf\n" + kCompletedLine);
}

// Each file not saved on a row of its own, named, with its reason, in the dialog and in the log;
// a line break in a name is written escaped, so the log keeps one line per file.
void tst_viewlog::filesNotWrittenAreNamedWithTheirReasons()
{
    const QString longReason = "Destination file is not opened !!: /out/a folder with a long name/one.pdf: "
                               "Permission denied";
    CViewLog dialog({{"/in/one.pdf", longReason}, {"/in/two\nlines.pdf", "it was not written"}}, "/out",
                    {"/out/three.pdf"});
    RunAndThen(dialog, [&] { dialog.OnOK(); });
    QCOMPARE(dialog.findChild<QLabel*>()->text(),
             QString("Process completed, but 2 of the files could not be saved:\n1 file was saved into /out."));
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
    QCOMPARE(list->topLevelItem(0)->text(1), longReason);
    QCOMPARE(list->topLevelItem(1)->text(1), QString("it was not written"));
    // The long reason shows whole, wrapped onto lines of its own in its column.
    const QRect reasonCell = list->visualItemRect(list->topLevelItem(0));
    const int reasonWidth = list->columnWidth(1);
    QVERIFY(list->header()->sectionPosition(1) + reasonWidth <= list->viewport()->width());
    const QRect needed =
        list->fontMetrics().boundingRect(QRect(0, 0, reasonWidth - 8, 1000), Qt::TextWordWrap, longReason);
    QVERIFY2(reasonCell.height() >= needed.height(), qPrintable(QString::number(reasonCell.height())));
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(LogGrowth(),
             QByteArray(
                 "Saved:       /out/three.pdf\n"
                 "Not saved:   /in/one.pdf: "
                 + longReason.toUtf8()
                 + "\n"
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
