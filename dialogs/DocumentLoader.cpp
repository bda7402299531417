#include "dialogs/DocumentLoader.h"

#include "dialogs/UiThreadCall.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

namespace {

LoadedDocument Load(const QString& path, QThread* uiThread)
{
    LoadedDocument loaded{std::make_unique<QFile>(path), std::make_unique<QPdfDocument>()};
    if (loaded.file->open(QIODevice::ReadOnly)) {
        loaded.document->load(loaded.file.get());
        // Parsed once here, the sizes come from the library's cache when the view lays out.
        for (int page = 0; page < loaded.document->pageCount(); ++page)
            loaded.document->pagePointSize(page);
    }
    // Handed over: the objects belong to the user-interface thread from now on.
    loaded.file->moveToThread(uiThread);
    loaded.document->moveToThread(uiThread);
    return loaded;
}

} // namespace

void LoadDocumentAsync(const QString& path, QObject* receiver, std::function<void(LoadedDocument)> done)
{
    // The application may be gone when the load ends (a program that ends while a load is under
    // way): then nothing is handed over.
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    std::thread([path, application, uiThread = application->thread(), receiver = QPointer<QObject>(receiver),
                 done = std::move(done)] {
        auto loaded = std::make_shared<LoadedDocument>(Load(path, uiThread));
        if (!application)
            return;
        PostToUiThread(application, [receiver, done, loaded] {
            if (receiver)
                done(std::move(*loaded));
        });
    }).detach();
}
