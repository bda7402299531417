#pragma once

// What the main-window, Analysis, About and help tests share: a scratch application folder with
// its settings file, a temporary folder for the workspace, no real sleeping, and a damaged PDF
// file big enough that a repair job passes many check points.

#include "app/AppState.h"
#include "platform/Sleep.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class MainTestEnvironment {
public:
    MainTestEnvironment()
    {
        for (const char* folder : {"appdir/Bmp", "appdir/help", "config", "tmp", "log", "files"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        WriteText(Path("config/DovrelPDF.conf"),
                  "[DovrelPDF]\nFilePath=" + AppFolder() + "\nLogPath=" + LogFolder() + "\n");
        qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
        qputenv("TMPDIR", Path("tmp").toLocal8Bit());
        g_strAppFolder = AppFolder();
        SetSleepFunction([](int) {});
        // An offscreen test has no windows on a display; it must not find the windows that tests
        // running beside it show on the display of the test run.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            qunsetenv("DISPLAY");
    }

    QString Path(const QString& relative) const { return m_root.filePath(relative); }
    QString AppFolder() const { return Path("appdir"); }
    QString LogFolder() const { return Path("log"); }
    QString LogFile() const { return Path("log/Activity Log.txt"); }
    QString TempFolder() const { return Path("tmp"); }

    // A file of the given bytes in the scratch "files" folder; returns its full path.
    QString MakeFile(const QString& name, const QByteArray& bytes = "%PDF-1.4\n") const
    {
        const QString path = Path("files/" + name);
        WriteBytes(path, bytes);
        return path;
    }

    // A picture of one colour in the application's Bmp folder.
    void MakeBitmap(const QString& name, QRgb colour) const
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(AppFolder() + "/Bmp/" + name, "BMP");
    }

    static void WriteText(const QString& path, const QString& text) { WriteBytes(path, text.toUtf8()); }

    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_root;
};

// A PDF document with a catalog, a page tree and `pages` pages with a content stream each, but
// no cross-reference table and no trailer, as a download cut short leaves it.
inline QByteArray DamagedPdf(int pages)
{
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    pdf += "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>\nendobj\n";
    for (int i = 0; i < pages; ++i) {
        const int page = 3 + 2 * i;
        const QByteArray text = "BT /F1 24 Tf 72 700 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        pdf += QByteArray::number(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
               + QByteArray::number(page + 1) + " 0 R >>\nendobj\n";
        pdf += QByteArray::number(page + 1) + " 0 obj\n<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n"
               + text + "\nendstream\nendobj\n";
    }
    return pdf;
}

// An encrypted document that lost its trailer, and with it the /ID its key (revision 3) was made
// with: its page is found, the content of none can be read.
inline QByteArray KeyLostPdf()
{
    return "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
           "2 0 obj\n<</Type/Pages/Kids [3 0 R]/Count 1>>\nendobj\n"
           "3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox [0 0 612 792]/Contents 4 0 R>>\nendobj\n"
           "4 0 obj\n<</Length 8>>\nstream\n\x8f\x12\xa4\x07\x5c\xe1\x33\x90\nendstream\nendobj\n"
           "5 0 obj\n<</Filter/Standard/V 2/R 3/Length 128/P -4"
           "/O <0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef>"
           "/U <fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210>>>\nendobj\n";
}

// Two damaged sources in that folder: first.pdf of 2 pages and second.pdf of 3; returns their paths.
inline QStringList WriteFirstAndSecond(const QString& folder)
{
    const QStringList paths{folder + "/first.pdf", folder + "/second.pdf"};
    MainTestEnvironment::WriteBytes(paths[0], DamagedPdf(2));
    MainTestEnvironment::WriteBytes(paths[1], DamagedPdf(3));
    return paths;
}

// Makes the file list hold exactly one node, current, for path.
inline void SetSingleFileList(const QString& path)
{
    ReleaseFileList();
    g_pFileList = new FileNode{path, 1, nullptr};
    g_nFileCount = 1;
}
