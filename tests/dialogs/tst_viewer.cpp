// The embedded document viewer: what Navigate shows and lets go, the order and timing of
// NavigateComplete2, and the Preview's switch when the file it waits for has vanished.

#include "dialogs/CExplorer1.h"
#include "dialogs/CProgressBar.h"
#include "tst_preview_support.h"

#include <QDirIterator>
#include <QPdfView>
#include <QSignalSpy>

namespace {

// Whether this process holds the file open (a viewer that lets go of a file closes it).
bool HeldOpen(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QDirIterator fds("/proc/self/fd", QDir::Files | QDir::System);
    while (fds.hasNext()) {
        if (QFileInfo(fds.next()).symLinkTarget() == target)
            return true;
    }
    return false;
}

// A readable PDF: the save-mode repair of source into the scratch "rebuilt" folder.
QString Rebuild(const QString& source)
{
    const QString folder = QFileInfo(source).absolutePath() + "/../rebuilt";
    QDir().mkpath(folder);
    g_bSaveMode = 1;
    g_strDestFolder = (QFileInfo(folder).canonicalFilePath() + "/").toStdString();
    const int result = g_repair.RepairFile(source.toStdString());
    g_bSaveMode = 0;
    return result ? QString::fromStdString(g_strOutputPath) : QString();
}

bool PlainColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

// A well-formed PDF whose page tree holds no page.
QByteArray PdfWithoutPages()
{
    QByteArray pdf = "%PDF-1.4\n";
    const qsizetype catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    pdf += QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(pages).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class tst_viewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileOfAddress_data();
    void fileOfAddress();
    void navigateShowsTheFileAndBlankLetsItGo();
    void navigateCompleteFollowsEveryNavigationInOrder();
    void refreshReloadsTheShownFile();
    void documentLoadsAfterNavigateReturns();
    void stopCompletesALoadingNavigationAtOnce();
    void documentWithoutPageSaysSo_data();
    void documentWithoutPageSaysSo();
    void switchToAVanishedFileShowsNoPage();
    void manyPagesShowTheFirstAtOnceAndAnAbandonedLoadEnds();

private:
    std::unique_ptr<PreviewTestKit> m_kit;
};

void tst_viewer::initTestCase()
{
    m_kit = std::make_unique<PreviewTestKit>();
}

void tst_viewer::init()
{
    m_kit->ResetState();
}

void tst_viewer::fileOfAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("file");
    QTest::newRow("open parameters") << "/tmp/1-2-3/a.pdf#toolbar=0"
                                     << "/tmp/1-2-3/a.pdf";
    QTest::newRow("plain path") << "/tmp/a.pdf"
                                << "/tmp/a.pdf";
    QTest::newRow("blank") << "about:blank"
                           << "";
    QTest::newRow("hash in a folder") << "/tmp/x#y/a.pdf"
                                      << "/tmp/x#y/a.pdf";
    QTest::newRow("hash in a name") << "/tmp/a#1.pdf"
                                    << "/tmp/a#1.pdf";
    QTest::newRow("hash in a name, parameters") << "/tmp/a#1.pdf#toolbar=0"
                                                << "/tmp/a#1.pdf";
}

void tst_viewer::fileOfAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, file);
    QCOMPARE(FileOfAddress(address), file);
}

void tst_viewer::navigateShowsTheFileAndBlankLetsItGo()
{
    const QString pdf = Rebuild(m_kit->MakeSources({"shown.pdf"}, 4).first());
    CExplorer1 viewer;
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    viewer.Navigate(pdf + "#toolbar=0");
    QCOMPARE(viewer.ShownFile(), pdf);
    QVERIFY(WaitFor([&] { return completions.size() == 1; }));
    QCOMPARE(viewer.PageCount(), 4);
    QCOMPARE(viewer.Message(), QString());
    QVERIFY(HeldOpen(pdf));

    viewer.Navigate("about:blank");
    QCOMPARE(viewer.ShownFile(), QString());
    QCOMPARE(viewer.PageCount(), 0);
    // The loading thread may still be working out page sizes: it lets go when it ends.
    QVERIFY(WaitFor([&] { return !HeldOpen(pdf); }));
}

void tst_viewer::navigateCompleteFollowsEveryNavigationInOrder()
{
    const QString pdf = m_kit->MakeSources({"a.pdf"}).first();
    CExplorer1 viewer;
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    viewer.Navigate(pdf + "#toolbar=0");
    viewer.Navigate("about:blank");
    viewer.Navigate(m_kit->Env().Path("files/missing.pdf"));
    // Never from inside Navigate: the handler may navigate again.
    QCOMPARE(completions.size(), 0);

    QVERIFY(WaitFor([&] { return completions.size() == 3; }));
    QCOMPARE(completions[0].first().toString(), pdf + "#toolbar=0");
    QCOMPARE(completions[1].first().toString(), QString("about:blank"));
    QCOMPARE(completions[2].first().toString(), m_kit->Env().Path("files/missing.pdf"));
}

void tst_viewer::refreshReloadsTheShownFile()
{
    const QString shown = Rebuild(m_kit->MakeSources({"a.pdf"}, 3).first());
    const QString longer = Rebuild(m_kit->MakeSources({"b.pdf"}, 5).first());
    CExplorer1 viewer;
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);
    viewer.Navigate(shown);
    QVERIFY(WaitFor([&] { return completions.size() == 1; }));
    QCOMPARE(viewer.PageCount(), 3);

    // The file changes under the viewer: Refresh shows what it holds now.
    QFile::remove(shown);
    QFile::rename(longer, shown);
    viewer.Refresh();
    QCOMPARE(viewer.ShownFile(), shown);
    QVERIFY(WaitFor([&] { return viewer.PageCount() == 5; }));

    viewer.Navigate("about:blank");
    viewer.Refresh();
    QCOMPARE(viewer.ShownFile(), QString());
    QVERIFY(WaitFor([&] { return completions.size() == 2; })); // a Refresh is no navigation
}

void tst_viewer::documentLoadsAfterNavigateReturns()
{
    const QString pdf = Rebuild(m_kit->MakeSources({"late.pdf"}, 4).first());
    CExplorer1 viewer;
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    // Navigate only starts the load; the window goes on meanwhile and says what it waits for.
    viewer.Navigate(pdf);
    QCOMPARE(viewer.ShownFile(), pdf);
    QCOMPARE(viewer.PageCount(), 0);
    QCOMPARE(viewer.Message(), QString("Opening the document..."));

    QVERIFY(WaitFor([&] { return completions.size() == 1; }));
    QCOMPARE(viewer.PageCount(), 4);
    QCOMPARE(viewer.Message(), QString());
}

void tst_viewer::stopCompletesALoadingNavigationAtOnce()
{
    const QString pdf = Rebuild(m_kit->MakeSources({"stopped.pdf"}, 2).first());
    CExplorer1 viewer;
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    viewer.Navigate(pdf + "#toolbar=0");
    viewer.Stop();
    QCOMPARE(completions.size(), 1);
    QCOMPARE(completions[0].first().toString(), pdf + "#toolbar=0");
    QCOMPARE(viewer.ShownFile(), QString());

    // A Stop with nothing loading does nothing.
    viewer.Stop();
    QCOMPARE(completions.size(), 1);
    QCOMPARE(viewer.PageCount(), 0);
}

void tst_viewer::documentWithoutPageSaysSo_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no page") << PdfWithoutPages();
    QTest::newRow("not a PDF") << QByteArray("plain words, no document\n");
    QTest::newRow("empty file") << QByteArray();
}

void tst_viewer::documentWithoutPageSaysSo()
{
    QFETCH(QByteArray, content);
    const QString path = m_kit->Env().Path("files/pageless.pdf");
    MainTestEnvironment::WriteBytes(path, content);
    const QString readable = Rebuild(m_kit->MakeSources({"readable.pdf"}, 2).first());
    CExplorer1 viewer;
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    viewer.Navigate(path + "#toolbar=0");
    QVERIFY(WaitFor([&] { return completions.size() == 1; }));
    QCOMPARE(viewer.PageCount(), 0);
    QCOMPARE(viewer.Message(), QString("This document has no page to show."));
    QVERIFY(!viewer.findChild<QPdfView*>()->isVisible());
    // The words are on the screen: the viewer's area is not one plain colour.
    const QImage shot = viewer.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), viewer.palette().base().color());
    QVERIFY(!PlainColour(shot));

    // A readable document takes the words away again.
    viewer.Navigate(readable);
    QVERIFY(WaitFor([&] { return completions.size() == 2; }));
    QCOMPARE(viewer.Message(), QString());
    QVERIFY(viewer.findChild<QPdfView*>()->isVisible());
}

void tst_viewer::switchToAVanishedFileShowsNoPage()
{
    const QStringList sources = m_kit->MakeSources({"a.pdf"});
    PreviewTestKit::SetFileList(sources);
    QCOMPARE(g_dlgAnalysis->exec(), int(QDialog::Accepted));
    const QString shown = QString::fromStdString(g_strOutputPath);
    CPreview preview;
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(WaitFor([] { return !g_arrWorkFiles.isEmpty(); }));
    QCOMPARE(g_arrWorkFiles, QStringList{shown});

    preview.RequestSwitch(m_kit->Env().Path("files/vanished.pdf"));
    QVERIFY(WaitFor([] { return g_arrWorkFiles.size() == 2; }));
    preview.repaint();
    QVERIFY(
        WaitFor([&] { return !preview.ViewerA()->NavigationPending() && !preview.ViewerB()->NavigationPending(); }));

    // The old copy goes all the same; the other viewer takes the place and says there is no page.
    QVERIFY(!Exists(shown));
    QCOMPARE(preview.ViewerA()->ShownFile(), QString());
    QCOMPARE(preview.ViewerA()->size(), QSize(0, 0));
    QCOMPARE(preview.ViewerB()->ShownFile(), QString());
    QCOMPARE(preview.ViewerB()->Message(), QString("This document has no page to show."));
    QVERIFY(!preview.ViewerAChosen());
}

// A document of many pages shows its first page as soon as the document is open, while the sizes
// of the others are worked out; then all pages show one under the other. A load abandoned on the
// way ends its work, rather than going on for minutes.
void tst_viewer::manyPagesShowTheFirstAtOnceAndAnAbandonedLoadEnds()
{
    // Working out every size of this one takes the library tens of seconds.
    const QString many = Rebuild(m_kit->Env().MakeFile("many.pdf", DamagedPdf(60000)));
    QVERIFY(!many.isEmpty());
    CExplorer1 viewer;
    viewer.resize(400, 300);
    viewer.show();
    auto* view = viewer.findChild<QPdfView*>();
    QSignalSpy completions(&viewer, &CExplorer1::NavigateComplete2);

    viewer.Navigate(many);
    QTRY_VERIFY_WITH_TIMEOUT(completions.size() == 1, 30000);
    QCOMPARE(viewer.PageCount(), 60000);
    QVERIFY(view->isVisible());
    QCOMPARE(view->pageMode(), QPdfView::PageMode::SinglePage);

    viewer.Navigate("about:blank");
    // The load lets the document and its file go within moments, not when every size is known.
    QVERIFY2(WaitFor([&] { return !HeldOpen(many); }), "the abandoned load went on");
}

QTEST_MAIN(tst_viewer)
#include "tst_viewer.moc"
