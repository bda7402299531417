// The worker of a save run: repairs the chosen source files again, in save mode, into the
// destination folder, and reports into the File Saving dialog.

#include "dialogs/CFileSave.h"

#include "app/AppState.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/ForwardingHost.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/UiThreadCall.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int kFinalWaitMs = 10000;
constexpr int kFinalWaitStepMs = 250;

// Stands between the job and the program's host for one save run. In a run over several files a
// failure's notice is kept as that file's reason, for the log and the completion dialog, instead
// of a box per file; a run of one file shows the box. A declined
// overwrite is noted: such a file is the user's choice, not a failure.
class SaveRunHost final : public ForwardingHost {
public:
    SaveRunHost(EngineHost& inner, bool keepNotices) : ForwardingHost(inner), m_bKeepNotices(keepNotices) {}

    // Forgets what the last file's job said.
    void BeginFile()
    {
        m_strNotice.clear();
        m_bDeclined = false;
    }
    void ShowMessage(const std::string& text) override
    {
        // A notice with its reason on a line of its own reads as one line, as the command line
        // writes it: "notice: reason". The source named below it is the row's own.
        QStringList lines = QString::fromStdString(text).section(QStringLiteral("\n\n"), 0, 0).split('\n');
        for (QString& line : lines)
            line = line.trimmed();
        m_strNotice = lines.join(QStringLiteral(": "));
        if (!m_bKeepNotices)
            m_inner.ShowMessage(text);
    }
    bool AskYesNo(const std::string& text) override
    {
        const bool yes = m_inner.AskYesNo(text);
        if (!yes)
            m_bDeclined = true;
        return yes;
    }

    bool Declined() const { return m_bDeclined; }
    // Why the file was not written: the job's notice, else a plain statement.
    QString Reason() const { return m_strNotice.isEmpty() ? QStringLiteral("it was not written") : m_strNotice; }

private:
    bool m_bKeepNotices;
    QString m_strNotice;
    bool m_bDeclined = false;
};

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
    const bool all = dialog->m_scope == SaveScope::AllFiles;
    SaveRunHost runHost(InstalledEngineHost(), all && g_nFileCount > 1);
    int number = 1; // of the file being saved
    int written = 0;
    auto save = [&](const QString& path) {
        runHost.BeginFile();
        if (g_repair.RepairFile(path.toStdString(), runHost)) {
            dialog->m_saved.append(QString::fromStdString(g_strOutputPath));
            ++written;
        }
        // A file the user stopped is not a failure: the log tells of the stop.
        else if (!runHost.Declined() && !g_jobControl.EndRequested())
            dialog->m_notSaved.append({path, runHost.Reason()});
    };

    dialog->SetOverall(0);
    const QString folder = DestinationFolderText();
    if (all) {
        const int count = g_nFileCount;
        for (FileNode* node = g_pFileList; node && !g_jobControl.EndRequested(); node = node->pNext) {
            const QString path = node->strPath;
            dialog->ShowFile(path, folder, QString::number(number), QString::number(count));
            save(path);
            dialog->SetOverall(OverallPercent(number, count));
            ++number;
        }
        if (!g_jobControl.EndRequested()) {
            dialog->ShowSaved(written, count);
            FinalWait();
        }
    } else if (FileNode* node = CurrentFileNode()) {
        dialog->ShowFile(node->strPath, folder, QStringLiteral(" 1 "), QStringLiteral(" 1 "));
        save(node->strPath);
        if (written == 1) {
            dialog->ShowSaved(written, 1);
            FinalWait();
        }
    }

    // A run paused during its final wait stays until it is resumed.
    g_jobControl.CheckPoint();
    dialog->JobReturned();
    return 1;
}
