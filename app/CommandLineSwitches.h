#pragma once

#include <QStringList>

// The switches Dovrel_Pdf understands. An argument that begins with "-" or "/" is a switch,
// compared without regard to case; anything else is ignored.
struct CommandLineSwitches {
    bool bRunEmbedded = false;  // "Embedding"
    bool bRunAutomated = false; // "Automation"
    bool bRegister = false;     // "Regserver" or "Register"
    bool bUnregister = false;   // "Unregserver" or "Unregister"
};

// arguments: the program's arguments without the program path.
CommandLineSwitches ParseCommandLineSwitches(const QStringList& arguments);
