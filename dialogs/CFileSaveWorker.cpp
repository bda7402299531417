// The worker of a save run: repairs the chosen source files again, in save mode, into the
// destination folder, and reports into the File Saving dialog.

#include "dialogs/CFileSave.h"

#include "app/AppState.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/UiThreadCall.h"
#include "engine/EngineGlobals.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kFinalWaitMs = 10000;
constexpr int kFinalWaitStepMs = 250;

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

// The overall bar after n of count files: the share of the files done, kept below 100 until the
// run's end sets it full.
int OverallPercent(int n, int count)
{
    return count > 0 ? std::min(99, int(qint64(n) * 100 / count)) : 0;
}

// The pause that lets the full bars be seen before the run ends; a stop cuts it short.
void FinalWait()
{
    for (int waited = 0; waited < kFinalWaitMs && !g_jobControl.EndRequested(); waited += kFinalWaitStepMs)
        SleepMs(kFinalWaitStepMs);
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
        const int count = g_nFileCount;
        for (FileNode* node = g_pFileList; node && !g_jobControl.EndRequested(); node = node->pNext) {
            const QString path = node->strPath;
            dialog->ShowFile(path, folder, QString::number(g_nSaveNumber), QString::number(count));
            const bool saved = g_repair.RepairFile(path.toStdString()) != 0;
            const bool declined = notingHost.TakeDeclined();
            if (!saved && !declined)
                dialog->m_notSaved.append(path);
            dialog->SetOverall(OverallPercent(g_nSaveNumber, count));
            ++g_nSaveNumber;
        }
        dialog->SetOverall(100);
        FinalWait();
    } else if (g_bSaveCurrent) {
        if (FileNode* node = CurrentFileNode()) {
            dialog->ShowFile(node->strPath, folder, QStringLiteral(" 1 "), QStringLiteral(" 1 "));
            if (g_repair.RepairFile(node->strPath.toStdString())) {
                dialog->SetOverall(100);
                FinalWait();
            }
        }
    }

    // A run paused during its final wait stays until it is resumed.
    g_jobControl.CheckPoint();
    g_pEngineHost = host;
    dialog->m_bFinished = 1;
    dialog->JobReturned();
    return 1;
}
