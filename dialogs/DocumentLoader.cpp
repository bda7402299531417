#include "dialogs/DocumentLoader.h"

#include "core/WipeText.h"
#include "dialogs/TypedPasswords.h"
#include "dialogs/UiThreadCall.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

namespace {

LoadedDocument Open(const QString& path, QThread* uiThread)
{
    LoadedDocument loaded{std::make_shared<QFile>(path), std::make_shared<QPdfDocument>()};
    if (loaded.file->open(QIODevice::ReadOnly)) {
        // A copy of an encrypted source is encrypted as that source, with the password typed.
        if (std::string password = Passwords().For(path.toStdString()); !password.empty()) {
            loaded.document->setPassword(QString::fromStdString(password));
            WipeText(password);
        }
        loaded.document->load(loaded.file.get());
        if (loaded.document->pageCount() > 0)
            loaded.document->pagePointSize(0);
    }
    // Handed over: the objects belong to the user-interface thread from now on; this thread
    // only asks the document for page sizes, which the library answers under its own lock.
    loaded.file->moveToThread(uiThread);
    loaded.document->moveToThread(uiThread);
    return loaded;
}

} // namespace

LoadCancel LoadDocumentAsync(const QString& path, QObject* receiver, std::function<void(LoadedDocument)> firstPage,
                             std::function<void()> allPages)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // The application may be gone when the load ends (a program that ends while a load is under
    // way): then nothing is handed over.
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    std::thread([path, cancel, application, uiThread = application->thread(), receiver = QPointer<QObject>(receiver),
                 firstPage = std::move(firstPage), allPages = std::move(allPages)]() mutable {
        LoadedDocument loaded = Open(path, uiThread);
        if (!application)
            return;
        PostToUiThread(receiver, [cancel, firstPage = std::move(firstPage), loaded] {
            if (!*cancel)
                firstPage(loaded);
        });
        // Parsed once here, the sizes come from the library's cache when the view lays out.
        const int pages = loaded.document->status() == QPdfDocument::Status::Ready ? loaded.document->pageCount() : 0;
        for (int page = 1; page < pages && !*cancel; ++page)
            loaded.document->pagePointSize(page);
        // What this thread holds goes on the user-interface thread, run or not.
        PostToUiThread(receiver, [cancel, allPages = std::move(allPages), loaded = std::move(loaded)] {
            if (!*cancel)
                allPages();
        });
    }).detach();
    return cancel;
}
