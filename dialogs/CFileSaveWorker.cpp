// The worker of a save run: repairs the chosen source files again, in save mode, into the
// destination folder, and reports into the File Saving dialog.

#include "dialogs/CFileSave.h"

#include "app/AppState.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/UiThreadCall.h"
#include "engine/EngineGlobals.h"
#include "platform/Sleep.h"

#include <utility>

namespace {

constexpr int kFinalWaitMs = 10000;

// Passes the job's messages and questions on, noting whether the overwrite question was
// declined: such a file is the user's choice, not a failure.
class DeclineNotingHost final : public EngineHost {
public:
    explicit DeclineNotingHost(EngineHost* inner) : m_inner(inner) {}
    void ShowMessage(const std::string& text) override { m_inner->ShowMessage(text); }
    bool AskYesNo(const std::string& text) override
    {
        const bool yes = m_inner->AskYesNo(text);
        if (!yes)
            m_bDeclined = true;
        return yes;
    }
    std::string TempFolder() override { return m_inner->TempFolder(); }
    std::tm LocalTime() override { return m_inner->LocalTime(); }

    // Whether the job since the last call declined an overwrite.
    bool TakeDeclined() { return std::exchange(m_bDeclined, false); }

private:
    EngineHost* m_inner;
    bool m_bDeclined = false;
};

// The destination folder without its final "/" ("/out/" gives "/out").
QString FolderText()
{
    const QString folder = QString::fromStdString(g_strDestFolder);
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash < 0 ? folder : folder.left(slash);
}

} // namespace

int SaveThreadProc(CFileSave* dialog)
{
    EngineHost* const host = g_pEngineHost;
    DeclineNotingHost notingHost(host);
    if (host)
        g_pEngineHost = &notingHost;

    g_nSaveNumber = 1;
    dialog->SetOverall(0);
    const QString folder = FolderText();
    if (g_bSaveAll) {
        // The division comes first: with three files the bar shows 33, 66 and 99.
        const int perFile = g_nFileCount > 0 ? 100 / g_nFileCount : 0;
        int lastResult = 0;
        for (FileNode* node = g_pFileList; node; node = node->pNext) {
            const QString path = node->strPath;
            dialog->ShowFile(path, folder, QString::number(g_nSaveNumber), QString::number(g_nFileCount));
            lastResult = g_repair.RepairFile(path.toStdString());
            const bool declined = notingHost.TakeDeclined();
            if (!lastResult && !declined)
                dialog->m_notSaved.append(path);
            const int p = perFile * g_nSaveNumber;
            if (p < 100)
                dialog->SetOverall(p);
            ++g_nSaveNumber;
        }
        if (!lastResult) {
            g_bSaveFailed = 1;
        } else {
            dialog->SetOverall(100);
            SleepMs(kFinalWaitMs);
        }
    } else if (g_bSaveCurrent) {
        if (FileNode* node = CurrentFileNode()) {
            dialog->ShowFile(node->strPath, folder, QStringLiteral(" 1 "), QStringLiteral(" 1 "));
            if (g_repair.RepairFile(node->strPath.toStdString())) {
                dialog->SetOverall(100);
                SleepMs(kFinalWaitMs);
            }
        }
    }

    // A run paused during its final wait stays until it is resumed.
    g_jobControl.CheckPoint();
    g_pEngineHost = host;
    dialog->m_bFinished = 1;
    PostToUiThread(dialog, [dialog] { dialog->update(); });
    return 1;
}
