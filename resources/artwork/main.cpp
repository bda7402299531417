// Paints the program's pictures: the dialog skins, the button pictures and the splash as
// bitmap files in Bmp/ of the application folder, each also at twice the density beside it
// ("@2x"), the program icon beside the programs and at every size and density of the desktop's
// icon theme.
//
// Usage: dovrel_artwork <application folder> <icon theme folder>

#include "ButtonPictures.h"
#include "DialogSkins.h"
#include "SplashAndIcon.h"
#include "skin/DialogUnits.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

// The dialogs are laid out for a 96 dpi screen; the skins are painted for the same.
constexpr int kScreenDotsPerInch = 96;

} // namespace

int main(int argc, char* argv[])
{
    // Painting needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <application folder> <icon theme folder>\n", argv[0]);
        return 2;
    }
    const QString appFolder = QString::fromLocal8Bit(argv[1]);
    const QString bitmaps = appFolder + QStringLiteral("/Bmp");
    const QString icons = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(bitmaps) || !QDir().mkpath(icons)) {
        std::fprintf(stderr, "cannot create the output folders\n");
        return 1;
    }
    const DialogBaseUnits units = BaseUnitsOf(DialogFont(), kScreenDotsPerInch);
    const bool written = WriteDialogSkins(bitmaps, units) && WriteButtonPictures(bitmaps) && WriteSplashPicture(bitmaps)
                         && WriteProgramIcon(appFolder) && WriteIconTheme(icons);
    if (!written) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    return 0;
}
