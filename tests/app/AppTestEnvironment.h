#pragma once

#include "app/AppState.h"
#include "tests/platform/TempEnvironment.h"

// A scratch folder, a settings file of our own (XDG_CONFIG_HOME points at the scratch folder), a
// state folder of our own for the activity log's fallback, and freshly reset process-wide state.
class AppTestEnvironment : public TempEnvironment {
public:
    AppTestEnvironment()
    {
        Set("XDG_CONFIG_HOME", Folder("config"));
        Set("XDG_STATE_HOME", Path("state"));
        g_strAppFolder.clear();
        g_arrWorkFiles.clear();
        g_strWorkFile.clear();
        g_strWorkFolder.clear();
        g_nLastDeleteResult = 0;
    }

    // A path below the scratch folder, not created.
    QString Path(const QString& name) const { return QDir::cleanPath(Folder(".") + "/" + name); }

    // Writes DovrelPDF.conf with these lines below [DovrelPDF].
    void WriteSettings(const QString& lines)
    {
        WriteFile(Folder("config") + "/DovrelPDF.conf", ("[DovrelPDF]\n" + lines + "\n").toUtf8());
    }
};
