#include "app/CommandLineSwitches.h"

CommandLineSwitches ParseCommandLineSwitches(const QStringList& arguments)
{
    CommandLineSwitches switches;
    for (const QString& argument : arguments) {
        if (!argument.startsWith('-') && !argument.startsWith('/'))
            continue;
        const QString name = argument.mid(1).toLower();
        if (name == "embedding")
            switches.bRunEmbedded = true;
        else if (name == "automation")
            switches.bRunAutomated = true;
        else if (name == "regserver" || name == "register")
            switches.bRegister = true;
        else if (name == "unregserver" || name == "unregister")
            switches.bUnregister = true;
    }
    return switches;
}
