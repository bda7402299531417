#pragma once

// The embedded document viewer of the Preview. Navigate to a file path (optionally followed by an
// open-parameter fragment such as "#toolbar=0") shows that PDF file fitted to the width, all pages
// one under the other (the first page alone while the sizes of the others are still being worked
// out); Navigate to "about:blank" closes the document, so the file is let go.
// NavigateComplete2 follows every navigation, blank included, in the order of the navigations,
// always through the event loop, never from inside Navigate itself. A document is loaded on a
// thread of its own (DocumentLoader.h): a file's navigation completes when its document is
// there, and the window keeps drawing and answering meanwhile. A document without a page to
// show (none at all, or not readable) shows a sentence saying so in the viewer's place.
// Each document opens on its first page fitted to the width, which follows the viewer's size;
// zooming (also Ctrl with the mouse wheel over the pages) leaves the fitting until FitToWidth.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QFile;
class QPdfDocument;
class QPdfView;
struct LoadedDocument;

class CExplorer1 : public QWidget {
    Q_OBJECT
public:
    explicit CExplorer1(QWidget* parent = nullptr);
    ~CExplorer1() override;

    void Navigate(const QString& address);
    // Shows no document but the sentence that there is no page to show.
    void ShowNoPage();
    // Loads the shown file again; a blank viewer stays blank.
    void Refresh();
    // Ends a navigation whose document is still loading, as a browser's Stop does: the load is
    // dropped and the viewer stays empty. Every navigation not yet reported then gets its
    // NavigateComplete2 at once, from inside this call: for a window about to go, whose handler
    // must still learn of every navigation.
    void Stop();

    // The file shown or being loaded, empty while blank.
    QString ShownFile() const { return m_strFile; }
    // Pages of the shown document; 0 while blank or loading.
    int PageCount() const;
    // The sentence shown in place of the document; empty while a document or nothing is shown.
    QString Message() const { return m_strMessage; }
    // A navigation is still loading, or its NavigateComplete2 is still to come.
    bool NavigationPending() const { return m_bAwaiting || !m_completions.isEmpty(); }

    // The page being read (the one across the upper part of the view), counted from 1; 0 while
    // no document shows.
    int CurrentPage() const;
    // Brings that page (held within the document) to the top of the view.
    void GoToPage(int page);
    void GoToLastPage();

    // The scale the pages are drawn at, 1 for their natural size on this screen; fitted to the
    // width, the scale that fitting gives now.
    double Zoom() const;
    void ZoomIn();
    void ZoomOut();
    void FitToWidth();
    bool FitsWidth() const;

signals:
    void NavigateComplete2(const QString& address);
    // The page being read or the number of pages changed.
    void PageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadFile(QString path); // by value: Refresh passes m_strFile itself
    void OnLoaded(const LoadedDocument& loaded);
    void OnAllPagesKnown();
    void Close();
    void CompleteAwaitedNavigation();
    void QueueCompletion(const QString& address);
    void EmitCompletions();
    void ShowMessage(const QString& text);
    void SetZoom(double zoom);
    void KeepingPlace(const std::function<void()>& rescale);

    std::shared_ptr<QFile> m_file;
    std::shared_ptr<QPdfDocument> m_document;
    std::shared_ptr<std::atomic<bool>> m_loadCancel; // ends the load under way
    QPdfView* m_view = nullptr;
    QString m_strFile;
    QString m_strMessage;
    bool m_bAwaiting = false; // a file's navigation completes when its load ends
    QString m_strAwaitedAddress;
    QStringList m_completions; // due, not yet reported; in the order of the navigations
};

// The file a viewer address names: the address without a trailing open-parameter fragment
// ("/tmp/a.pdf#toolbar=0" gives "/tmp/a.pdf"); "" for "about:blank".
QString FileOfAddress(const QString& address);
