// Files dropped on the real Dovrel_Pdf's file list from another program are listed as Browse
// lists them. The test is that other program: a small window of its own starts a drag of files
// (Qt's drag over X) when xdotool presses the mouse on it, and xdotool carries it to the list.
// A folder, a file that is no PDF document by its name (which Browse would not offer) and an
// address of the web among the dropped items are passed over; the list shows in
// the activity log on Repair.

#include "helpers/DesktopDriver.h"
#include "tst_main_support.h"

#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace {

// Drags its items from a press on it; the moves and the release come from xdotool.
class DragSource : public QWidget {
public:
    DragSource(QList<QUrl> items, QStringList movesAndRelease)
        : m_items(std::move(items)), m_movesAndRelease(std::move(movesAndRelease))
    {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(1100, 850, 120, 120);
    }

    bool Ended() const { return m_ended; }
    Qt::DropAction Result() const { return m_result; }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* items = new QMimeData;
        items->setUrls(m_items);
        // The target takes the items after exec() returns; Qt lets the drag go once the target
        // says it has finished with them.
        auto* drag = new QDrag(this);
        drag->setMimeData(items);
        connect(drag, &QObject::destroyed, this, [this] { m_ended = true; });
        // The drag runs a loop of its own until the release; the moves must come while it runs.
        m_xdotool.start("xdotool", m_movesAndRelease);
        m_result = drag->exec(Qt::CopyAction);
        m_xdotool.waitForFinished();
    }

private:
    QList<QUrl> m_items;
    QStringList m_movesAndRelease;
    QProcess m_xdotool;
    Qt::DropAction m_result = Qt::IgnoreAction;
    bool m_ended = false;
};

QStringList Coordinates(QPoint at)
{
    return {QString::number(at.x()), QString::number(at.y())};
}

} // namespace

class tst_drop_endtoend_xcb : public QObject {
    Q_OBJECT

private slots:
    void droppedFilesAreListed();
};

void tst_drop_endtoend_xcb::droppedFilesAreListed()
{
    if (const QString missing = MissingDesktop(); !missing.isEmpty())
        DOVREL_QSKIP_OR_FAIL(qPrintable(missing));
    DesktopProgram program;
    const QStringList sources = WriteFirstAndSecond(program.Path("src"));
    const QString& first = sources[0];
    const QString& second = sources[1];
    QDir().mkpath(program.Path("src/folder.pdf"));
    MainTestEnvironment::WriteBytes(program.Path("src/notes.txt"), "not a PDF document\n");
    const QString mainWindow = program.Start({first});
    QVERIFY2(!mainWindow.isEmpty(), "the program did not show its main window alone");

    const QPoint list = ControlRect(mainWindow, QRect(149, 76, 259, 108)).center();
    QStringList moves;
    for (const QPoint at : {QPoint(1150, 900), QPoint(1000, 800), list + QPoint(-10, -10), list}) {
        moves << "mousemove"
              << "--sync" << Coordinates(at) << "sleep"
              << "0.2";
    }
    moves << "mouseup"
          << "1";
    DragSource source({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first),
                       QUrl::fromLocalFile(program.Path("src/folder.pdf")), QUrl("https://example.com/a.pdf"),
                       QUrl::fromLocalFile(program.Path("src/notes.txt"))},
                      moves);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    XDo(QStringList{"mousemove", "--sync"} + Coordinates(source.geometry().center()));
    XDo({"mousedown", "1"});
    QVERIFY2(WaitUntil([&] { return source.Ended(); }), "the drag did not end");
    QCOMPARE(source.Result(), Qt::CopyAction);

    ClickControl(mainWindow, QRect(425, 269, 57, 14)); // Repair
    QVERIFY2(WaitUntil([&] { return program.ActivityLog().contains(second); }), qPrintable(program.ActivityLog()));
    const QString log = program.ActivityLog();
    QVERIFY2(log.indexOf(first) < log.indexOf(second), qPrintable(log));
    QCOMPARE(log.count(first), 1);
    QVERIFY(!log.contains("folder.pdf"));
    QVERIFY(!log.contains("example.com"));
    QVERIFY(!log.contains("notes.txt"));
}

QTEST_MAIN(tst_drop_endtoend_xcb)
#include "tst_drop_endtoend_xcb.moc"
