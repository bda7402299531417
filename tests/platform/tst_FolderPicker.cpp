// The real folder picker on the X display, typed into by xdotool as a person would: the answer
// is the folder typed, never its parent, and a typed folder that does not exist comes back for
// the caller to refuse in its own words.

#include "platform/FolderPicker.h"
#include "platform/Pickers.h"
#include "tests/platform/TempEnvironment.h"
#include "tests/platform/XcbTestMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

const QString kTitle = QStringLiteral("Select the Destination Path");

} // namespace

class tst_FolderPicker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typedFolderIsTheAnswer_data();
    void typedFolderIsTheAnswer();
    void typedTextWinsOverSelectedRows();
    void resolvesTypedText();

private:
    TempEnvironment m_env;
    QString m_root;
};

void tst_FolderPicker::initTestCase()
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        DOVREL_QSKIP_OR_FAIL("needs xdotool");
    m_root = m_env.Folder("root");
    // Names that share a beginning, so the picker's completion has more than one to offer.
    for (const char* name : {"dest", "destination", "other"})
        m_env.Folder(QStringLiteral("root/") + name);
}

void tst_FolderPicker::typedFolderIsTheAnswer_data()
{
    QTest::addColumn<QString>("start");
    // Runs of xdotool shell lines, sent once the picker has the focus; each run after the first
    // once the picker shows the state named before it in "states": the name field holds "typed"
    // and its list of completions is "shown" or "hidden".
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // below the root; "-" for a cancelled picker
    const QString root = m_env.Folder("root");
    const QString typeDest = "xdotool type --delay 20 '" + root + "/dest'";
    QTest::newRow("full path, Return") << root + "/other" << QStringList{typeDest + "; xdotool key Return"}
                                       << QStringList{} << QString() << "dest";
    QTest::newRow("full path from its parent, Return")
        << root << QStringList{typeDest + "; xdotool key Return"} << QStringList{} << QString() << "dest";
    QTest::newRow("full path, Choose") << root + "/other" << QStringList{typeDest, "xdotool key alt+c"}
                                       << QStringList{"shown"} << root + "/dest"
                                       << "dest";
    QTest::newRow("name in the start folder") << root << QStringList{"xdotool type --delay 30 dest; xdotool key Return"}
                                              << QStringList{} << QString() << "dest";
    QTest::newRow("nothing typed: the start folder")
        << root + "/other" << QStringList{"xdotool key Return"} << QStringList{} << QString() << "other";
    QTest::newRow("missing folder comes back")
        << root << QStringList{"xdotool type --delay 30 '" + root + "/nothere'; xdotool key Return"} << QStringList{}
        << QString() << "nothere";
    QTest::newRow("Escape cancels") << root
                                    << QStringList{"xdotool type dest", "xdotool key Escape", "xdotool key Escape"}
                                    << QStringList{"shown", "hidden"} << "dest"
                                    << "-";
}

void tst_FolderPicker::typedFolderIsTheAnswer()
{
    QFETCH(QString, start);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, states);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // xdotool waits for the picker and gives it the focus while the picker runs modally; the
    // runs of keys follow, each once the picker shows what the one before made of it. The keys
    // go to the focus in runs of their own: sent to a window found in the same run, they would
    // be marked as synthetic, and Qt ignores those.
    QProcess xdotool;
    xdotool.start("sh", {"-c", "w=$(xdotool search --sync --onlyvisible --name '^" + kTitle
                                   + "$' | head -n 1) && xdotool windowfocus --sync \"$w\""});
    qsizetype sent = 0;
    QStringList failed;
    auto ready = [&](QWidget* picker) {
        auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
        if (!picker->isActiveWindow() || !name || !name->hasFocus())
            return false;
        if (sent == 0)
            return true;
        const bool shown = name->completer() && name->completer()->popup()->isVisible();
        return name->text() == typed && shown == (states[sent - 1] == "shown");
    };
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* picker = QApplication::activeModalWidget();
        if (xdotool.state() != QProcess::NotRunning || !picker || sent == runs.size() || !ready(picker))
            return;
        if (xdotool.exitCode() != 0)
            failed << xdotool.arguments().constLast();
        xdotool.start("sh", {"-c", runs[sent++]});
    });
    poll.start(20);
    // Should the keys go astray, the test fails instead of waiting for ever.
    QTimer::singleShot(20000, [] {
        if (QWidget* picker = QApplication::activeModalWidget())
            picker->close();
    });
    const QString answer = Pickers().PickFolder(nullptr, kTitle, start);
    poll.stop();
    xdotool.waitForFinished(10000); // false as well when it had already finished
    QCOMPARE(xdotool.state(), QProcess::NotRunning);
    QCOMPARE(xdotool.exitCode(), 0);
    QCOMPARE(failed, QStringList());
    QCOMPARE(sent, runs.size());

    QCOMPARE(answer, expected == "-" ? QString() : m_root + "/" + expected);
}

// What Qt's own picker is left with after a full path was typed: the parent, selected while the
// text passed through it, and the typed folder, both selected; it answered with the first row.
void tst_FolderPicker::typedTextWinsOverSelectedRows()
{
    FolderPickerDialog picker(nullptr, kTitle, m_root + "/other");
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto* rows = picker.findChild<QListView*>("listView");
    auto* model = picker.findChild<QFileSystemModel*>();
    QVERIFY(rows && model);
    // The text first: typing selects rows of its own, in an order that depends on the focus.
    picker.findChild<QLineEdit*>("fileNameEdit")->setText(m_root + "/dest");
    rows->selectionModel()->clearSelection();
    for (const QString& path : {m_root, m_root + "/dest"})
        rows->selectionModel()->select(model->index(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(picker.selectedFiles().value(0), m_root);

    picker.accept();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.ChosenFolder(), m_root + "/dest");
}

void tst_FolderPicker::resolvesTypedText()
{
    const QString home = QDir::homePath();
    QCOMPARE(ResolveTypedFolder("", "/a/b"), QString("/a/b"));
    QCOMPARE(ResolveTypedFolder("c", "/a/b"), QString("/a/b/c"));
    QCOMPARE(ResolveTypedFolder("c/", "/a/b"), QString("/a/b/c"));
    QCOMPARE(ResolveTypedFolder("/x/y", "/a/b"), QString("/x/y"));
    QCOMPARE(ResolveTypedFolder("..", "/a/b"), QString("/a"));
    QCOMPARE(ResolveTypedFolder("~", "/a/b"), home);
    QCOMPARE(ResolveTypedFolder("~/d", "/a/b"), home + "/d");
    QCOMPARE(ResolveTypedFolder("My Docs", "/a"), QString("/a/My Docs"));
}

DOVREL_XCB_TEST_MAIN(tst_FolderPicker)
#include "tst_FolderPicker.moc"
