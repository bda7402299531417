/*
 * Sorts program arguments into switch flags and files to list, dropping unknown ones that begin
 * with "-".
 */
#include "app/CommandLineSwitches.h"

CommandLineSwitches ParseCommandLineSwitches(const QStringList& arguments)
{
    CommandLineSwitches switches;
    for (const QString& argument : arguments) {
        // Without a leading "-" or "/" the name stays empty and matches no switch; "/in/a.pdf"
        // becomes "in/a.pdf", matches none either and is listed as a file.
        const QString name =
            argument.startsWith('-') || argument.startsWith('/') ? argument.mid(1).toLower() : QString();
        if (name == "embedding")
            switches.bRunEmbedded = true;
        else if (name == "automation")
            switches.bRunAutomated = true;
        else if (name == "regserver" || name == "register")
            switches.bRegister = true;
        else if (name == "unregserver" || name == "unregister")
            switches.bUnregister = true;
        else if (!argument.isEmpty() && !argument.startsWith('-'))
            switches.files += argument;
    }
    return switches;
}
