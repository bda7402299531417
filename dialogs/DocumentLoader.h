#pragma once

// Opens a PDF document on a thread of its own. QPdfDocument::load reads a local file in one
// synchronous call, and a view that lays out all pages asks the size of every page, which the
// PDF library parses on first use: for a large document both take minutes, during which a
// window loading on its user-interface thread neither draws nor answers its buttons. Here both
// happen on the loading thread; the user-interface thread gets a document ready to show.

#include <QFile>
#include <QObject>
#include <QPdfDocument>
#include <QString>

#include <functional>
#include <memory>

// A loaded document and the file it reads its pages from, which stays open while it is shown.
struct LoadedDocument {
    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfDocument> document;
};

// Starts loading the file and returns at once. When the document is loaded (or has failed to
// load: its status tells), `done` runs on the user-interface thread, unless `receiver` has gone
// by then; then the document is dropped there and its file closed.
void LoadDocumentAsync(const QString& path, QObject* receiver, std::function<void(LoadedDocument)> done);
