#pragma once

// The embedded document viewer of the Preview. Navigate to a file path (optionally followed by an
// open-parameter fragment such as "#toolbar=0") shows that PDF file fitted to the width, all pages
// one under the other; Navigate to "about:blank" closes the document, so the file is let go.
// NavigateComplete2 follows every navigation, blank included, always through the event loop, never
// from inside Navigate itself.

#include <QString>
#include <QWidget>

#include <memory>

class QFile;
class QPdfDocument;
class QPdfView;

class CExplorer1 : public QWidget {
    Q_OBJECT
public:
    explicit CExplorer1(QWidget* parent = nullptr);
    ~CExplorer1() override;

    void Navigate(const QString& address);
    // Loads the shown file again; a blank viewer stays blank.
    void Refresh();

    // The file shown, empty while blank.
    QString ShownFile() const { return m_strFile; }
    int PageCount() const;

signals:
    void NavigateComplete2(const QString& address);

private:
    void LoadFile(QString path);  // by value: Refresh passes m_strFile itself
    void Close();

    std::unique_ptr<QFile> m_file;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    QString m_strFile;
};

// The file a viewer address names: the address without a trailing open-parameter fragment
// ("/tmp/a.pdf#toolbar=0" gives "/tmp/a.pdf"); "" for "about:blank".
QString FileOfAddress(const QString& address);
