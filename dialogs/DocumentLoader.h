#pragma once

// Opens a PDF document on a thread of its own. QPdfDocument::load reads a local file in one
// synchronous call, and a view that lays out all pages asks the size of every page, which the
// PDF library parses on first use: for a document of many pages both take minutes, during which
// a window loading on its user-interface thread neither draws nor answers its buttons. Here both
// happen on the loading thread, and the document is handed over as soon as its first page can
// show; the sizes of the others follow while it is shown.

#include <QFile>
#include <QObject>
#include <QPdfDocument>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// A loaded document and the file it reads its pages from, which stays open while it is shown.
// The loading thread holds them too until it has every page's size; whoever lets go last closes
// them, on the user-interface thread.
struct LoadedDocument {
    std::shared_ptr<QFile> file;
    std::shared_ptr<QPdfDocument> document;
};

// Set to end a load: the thread stops working out page sizes, and nothing more is handed over.
using LoadCancel = std::shared_ptr<std::atomic<bool>>;

// Starts loading the file and returns at once. On the user-interface thread, `firstPage` runs
// when the document can show its first page (or has failed to load: its status tells), then
// `allPages` when the size of every page is known. Neither runs once `receiver` has gone or the
// load was cancelled.
LoadCancel LoadDocumentAsync(const QString& path, QObject* receiver, std::function<void(LoadedDocument)> firstPage,
                             std::function<void()> allPages);
