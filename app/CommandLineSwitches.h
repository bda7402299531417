#pragma once

#include <QStringList>

// The switches Dovrel_Pdf understands, compared without regard to case, after "-" or "/". Any
// other argument beginning with "-" is ignored; the rest name files to list (a "/" begins the
// paths of the file system too).
struct CommandLineSwitches {
    bool bRunEmbedded = false;  // "Embedding"
    bool bRunAutomated = false; // "Automation"
    bool bRegister = false;     // "Regserver" or "Register"
    bool bUnregister = false;   // "Unregserver" or "Unregister"
    QStringList files;          // as given, in their order
};

// arguments: the program's arguments without the program path.
CommandLineSwitches ParseCommandLineSwitches(const QStringList& arguments);
