#include "cleanup/CSweepelApp.h"
#include "platform/WindowLookup.h"

#include <QStringList>

// Windowless: no application object, no event loop. Sweepel works on its command line as one
// text, which arrives as separate arguments; joining them with single spaces gives it back.
int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CSweepelApp theApp([] { return TopLevelWindowExists(kRepairToolTitle); });
    theApp.InitInstance(arguments.join(' '));
    return 0;
}
