// The worker of a save run: repairs the chosen source files again, in save mode, into the
// destination folder, and reports into the File Saving dialog.

#include "dialogs/CFileSave.h"

#include "app/AppState.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/SaveWorkflow.h"
#include "dialogs/UiThreadCall.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int kFinalWaitMs = 10000;
constexpr int kFinalWaitStepMs = 250;

// Stands between the job and the program's host for one save run. In a run over several files a
// failure's notice is kept as that file's reason, for the log and the completion dialog, instead
// of a box per file that names none; a run of one file shows the box, naming the file. A declined
// overwrite is noted: such a file is the user's choice, not a failure.
class SaveRunHost final : public EngineHost {
public:
    SaveRunHost(EngineHost& inner, bool keepNotices) : m_inner(inner), m_bKeepNotices(keepNotices) {}

    // The file the job works on next; forgets what the last one said.
    void BeginFile(const QString& path)
    {
        m_strPath = path;
        m_strNotice.clear();
        m_bDeclined = false;
    }
    void ShowMessage(const std::string& text) override
    {
        // A notice with its reason on a line of its own reads as one line, as the command line
        // writes it: "notice: reason".
        QStringList lines = QString::fromStdString(text).split('\n');
        for (QString& line : lines)
            line = line.trimmed();
        m_strNotice = lines.join(QStringLiteral(": "));
        if (!m_bKeepNotices)
            m_inner.ShowMessage(text + "\n\n" + m_strPath.toStdString());
    }
    bool AskYesNo(const std::string& text) override
    {
        const bool yes = m_inner.AskYesNo(text);
        if (!yes)
            m_bDeclined = true;
        return yes;
    }
    std::string TempFolder() override { return m_inner.TempFolder(); }
    std::tm LocalTime() override { return m_inner.LocalTime(); }

    bool Declined() const { return m_bDeclined; }
    // Why the file was not written: the job's notice, else a plain statement.
    QString Reason() const { return m_strNotice.isEmpty() ? QStringLiteral("it was not written") : m_strNotice; }

private:
    EngineHost& m_inner;
    bool m_bKeepNotices;
    QString m_strPath;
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
        runHost.BeginFile(path);
        if (g_repair.RepairFile(path.toStdString(), runHost))
            ++written;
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
